// The wizard's pages: the page list, each page's contents, the component sizes, the folder
// chooser.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "components_page.h"
#include "destination_page.h"
#include "info_page.h"
#include "install_description.h"
#include "resource.h"
#include "setup_wizard.h"
#include "text_format.h"
#include "test_support.h"

namespace {

// Drivers match windows by exact window text, so each caption must equal the page's title
// character for character.
const char kWelcome[] = "Welcome to Setup";
const char kInfo[] = "Important Information";
const char kLicence[] = "Software License Agreement";
const char kDestination[] = "Choose Destination Directory";
const char kComponents[] = "Select Components";
const char kFinish[] = "Finish Setup";
const char kExit[] = "Exit Setup";
const char kChooser[] = "Choose Directory";

// numBytes is a signed LONG, so a test can pass sizes near its limits or below zero.
struct Component {
    const char* displayName;
    LONG numBytes;
};

// Every component starts selected, with its display name also used as its product name. Tests give
// the message file as a bare name written into a TempFolder, which is the current folder.
std::unique_ptr<InstallDescription> Describe(const char* title, std::vector<Component> components,
                                             const std::string& messageFile = "",
                                             const std::string& installFolder = "C:\\Tally") {
    auto description = std::make_unique<InstallDescription>();
    strcpy(description->productTitle, title);
    strcpy(description->messageFile, messageFile.c_str());
    strcpy(description->installFolder, installFolder.c_str());
    for (const Component& c : components) {
        ComponentRecord& record = description->components[description->componentCount++];
        strcpy(record.productName, c.displayName);
        strcpy(record.displayName, c.displayName);
        record.numBytes = c.numBytes;
        record.selected = TRUE;
    }
    return description;
}

// The driver must be built before this call, because its timer steers the dialogs while RunWizard
// runs.
bool RunWizardOver(InstallDescription& description) {
    bool completed = false;
    RunInSetupWindow([&](HWND owner, HINSTANCE instance) {
        completed = RunWizard(description, owner, instance);
    });
    return completed;
}

DriverStep Press(const char* caption, int button, bool sameWindow = false) {
    return {caption,
            [button](HWND dialog) {
                PressButton(dialog, button);
                return true;
            },
            sameWindow};
}

// Checks a page with check, then presses button on it.
DriverStep Check(const char* caption, std::function<void(HWND)> check, int button = IDOK,
                 bool sameWindow = false) {
    return {caption,
            [check, button](HWND dialog) {
                check(dialog);
                PressButton(dialog, button);
                return true;
            },
            sameWindow};
}

void ExpectText(HWND dialog, int control, const std::string& expected) {
    std::string shown = ItemText(dialog, control);
    if (shown != expected) {
        StepFailed("control " + std::to_string(control) + " shows \"" + shown + "\", not \"" +
                   expected + "\"");
    }
}

// Example: ("C:\\Tally", "\\Tally") gives true. An end longer than the text gives false without
// comparing.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The destination page shows folder, or, when it is too long for its control, a shortening with
// an ellipsis that keeps its last part.
void ExpectShownFolder(HWND page, const std::string& folder) {
    // Accepts the whole folder, or an ellipsis form ending in the folder's part from its last
    // backslash. For C:\\A\\B\\Tally, C:\\...\\Tally passes. The folder needs a backslash.
    std::string shown = ItemText(page, IDC_DESTINATION_PATH);
    if (shown != folder && (shown.find("...") == std::string::npos ||
                            !EndsWith(shown, folder.substr(folder.rfind('\\'))))) {
        StepFailed("page shows " + shown);
    }
}

// Turns leftover steps and every recorded failure into gtest failures once the wizard has
// returned.
void ExpectNoFailures(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllStepsDone());
    for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
}

// Folder names are compared case-blind. The cast keeps bytes above 127 within tolower's valid
// range.
std::string LowerCase(std::string text) {
    for (char& ch : text) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Without a message file and with one component, the info and components pages are skipped. The
// script also goes Back from the licence page, and the same licence window must reappear after the
// exit box is declined.
TEST(WizardPages, OneComponentWithoutMessageFileHasFourPages) {
    auto description = Describe("Tallomat", {{"Tally", 1}});
    DialogDriver driver({
        Press(kWelcome, IDOK),
        Press(kLicence, IDBACK),
        Press(kWelcome, IDOK),
        // No asks the exit confirmation; Resume goes back to the licence page.
        Press(kLicence, IDCANCEL),
        Press(kExit, IDOK),
        Press(kLicence, IDOK, true),
        Press(kDestination, IDOK),
        Press(kFinish, IDOK),
    });
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    // Finishing with a single component leaves it selected.
    EXPECT_TRUE(description->components[0].selected);
}

// The existing message file adds the info page and the three components add the components page.
// Seen lists captions in the order the steps acted, so the comparison checks the page order.
TEST(WizardPages, MessageFileAndThreeComponentsGiveSixPagesInOrder) {
    TempFolder folder;
    folder.WriteFile("readme.txt", "Read me.");
    auto description = Describe("Tallomat", {{"A", 1}, {"B", 1}, {"C", 1}}, "readme.txt");
    DialogDriver driver({Press(kWelcome, IDOK), Press(kInfo, IDOK), Press(kLicence, IDOK),
                         Press(kDestination, IDOK), Press(kComponents, IDOK),
                         Press(kFinish, IDOK)});
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    const std::vector<std::string> order = {kWelcome,     kInfo,       kLicence,
                                            kDestination, kComponents, kFinish};
    EXPECT_EQ(order, driver.Seen());
}

// Only the templates are format strings: a title with percent signs is shown as it is.
TEST(WizardPages, TheTitleFillsTheTemplatesUnchanged) {
    // If the title reached a format string, %s and %d would consume missing arguments; the
    // expected texts contain them literally.
    const char title[] = "100% Tally %s %d";
    auto description = Describe(title, {{"Tally", 1}});
    const std::string t = title;
    DialogDriver driver({
        Check(kWelcome,
              [&](HWND page) {
                  ExpectText(page, IDC_WELCOME_TEXT,
                             "Welcome to the " + t + " Setup program.  This program will install " +
                                 t + " on your computer.");
              }),
        Check(kLicence,
              [](HWND page) {
                  // The page must show the licence directly followed by the disclaimer. The length
                  // checks make sure both resources loaded, so two empty strings cannot match an
                  // empty control.
                  char licence[2048];
                  char disclaimer[2048];
                  LoadStringA(GetModuleHandleA(nullptr), IDS_LICENCE, licence, sizeof(licence));
                  LoadStringA(GetModuleHandleA(nullptr), IDS_DISCLAIMER, disclaimer,
                              sizeof(disclaimer));
                  ASSERT_GT(strlen(licence), 100u);
                  ASSERT_GT(strlen(disclaimer), 100u);
                  ExpectText(page, IDC_LICENCE_TEXT, std::string(licence) + disclaimer);
              }),
        Check(kDestination,
              [&](HWND page) {
                  ExpectText(
                      page, IDC_DESTINATION_HEADING,
                      "Setup will install " + t + " in the following folder on your desktop PC.");
                  ExpectText(
                      page, IDC_DESTINATION_CANCEL,
                      "You can choose not to install " + t + " by clicking Cancel to exit Setup.");
                  // Describe's default folder is short enough to appear unshortened.
                  ExpectText(page, IDC_DESTINATION_PATH, "C:\\Tally");
              }),
        Press(kFinish, IDOK),
    });
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
}

// The message file's bytes, including those above 127, appear unchanged. A missing file shows
// nothing, and the button then says this product instead of the title.
TEST(InfoPage, ShowsTheMessageFileAndNamesTheProductOnItsButton) {
    const std::string template_ = "I have read the above information and would like to &install ";
    // Too long to fit after the template, so the expected button text is the joined string cut to
    // its first 255 characters.
    const std::string longTitle(250, 'L');
    const struct {
        const char* name;
        const char* contents;  // nullptr: no file
        std::string title;
        std::string shown;
        std::string button;
    } cases[] = {
        {"text", "Line one\r\nLine two\r\n\xe9t\xe9", "Tallomat",
         "Line one\r\nLine two\r\n\xe9t\xe9", template_ + "Tallomat"},
        {"empty file", "", "Tallomat", "", template_ + "Tallomat"},
        {"no file", nullptr, "Tallomat", "", template_ + "this product"},
        // 62 characters of text leave 193 for the title in the 256-byte button text.
        {"overlong title", "x", longTitle, "x", (template_ + longTitle).substr(0, 255)},
    };
    // Each case gets its own folder and driver. On the exit box IDCANCEL leaves setup, so the
    // wizard returns false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.contents) folder.WriteFile("message.txt", c.contents);
        auto description = Describe(c.title.c_str(), {{"Tally", 1}}, "message.txt");
        DialogDriver driver({
            Press(kWelcome, IDOK),
            Check(kInfo,
                  [&](HWND page) {
                      ExpectText(page, IDC_INFO_TEXT, c.shown);
                      ExpectText(page, IDOK, c.button);
                  }),
            Press(kLicence, IDCANCEL),
            Press(kExit, IDCANCEL),
        });
        EXPECT_FALSE(RunWizardOver(*description));
        ExpectNoFailures(driver);
    }
}

// Each row shows its bytes divided by 1024 and rounded down, while the total comes from the summed
// bytes. 1536 shows 1K and 1 shows 0K, yet 1536 + 1536 + 1 = 3073 bytes gives 3K, not the 2K the
// rows add to.
TEST(ComponentsPage, ShowsSizesInKilobytesAndTheirTotal) {
    auto description = Describe("Tallomat", {{"Program", 1536}, {"Skins", 1536}, {"Sounds", 1}});
    DialogDriver driver({
        Press(kWelcome, IDOK),
        Press(kLicence, IDOK),
        Press(kDestination, IDOK),
        Check(kComponents,
              [](HWND page) {
                  const char* names[] = {"Program", "Skins", "Sounds"};
                  const char* sizes[] = {"1K", "1K", "0K"};
                  // A row is a check box and a size label with ids one apart, and the next row
                  // starts two ids later; rows past the component count must be hidden.
                  for (int row = 0; row < kMaxComponents; ++row) {
                      HWND box = GetDlgItem(page, IDC_COMPONENT_CHECK + 2 * row);
                      HWND size = GetDlgItem(page, IDC_COMPONENT_SIZE + 2 * row);
                      if (row < 3) {
                          ExpectText(page, IDC_COMPONENT_CHECK + 2 * row, names[row]);
                          ExpectText(page, IDC_COMPONENT_SIZE + 2 * row, sizes[row]);
                          if (SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                              StepFailed("row not checked");
                          }
                      } else if (IsWindowVisible(box) || IsWindowVisible(size)) {
                          StepFailed("unused row " + std::to_string(row) + " is shown");
                      }
                  }
                  ExpectText(page, IDC_COMPONENT_TOTAL, "3K");
              }),
        Press(kFinish, IDOK),
    });
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
}

TEST(ComponentsPage, UncheckingUpdatesTheTotalAndNoneCheckedRefusesNext) {
    auto description = Describe("Tallomat", {{"Program", 1536}, {"Skins", 1536}, {"Sounds", 2048}});
    InstallDescription& d = *description;
    // Check box of the second row.
    const int second = IDC_COMPONENT_CHECK + 2;
    DialogDriver driver({
        Press(kWelcome, IDOK),
        Press(kLicence, IDOK),
        Press(kDestination, IDOK),
        {kComponents,
         [&](HWND page) {
             ClickCheckBox(page, second, false);
             return true;
         }},
        {kComponents,
         [&](HWND page) {
             // ClickCheckBox only posts the click, so returning false waits until the page has
             // handled it and redrawn the total.
             if (ItemText(page, IDC_COMPONENT_TOTAL) != "3K") return false;  // 1536 + 2048
             for (int row = 0; row < 3; ++row)
                 ClickCheckBox(page, IDC_COMPONENT_CHECK + 2 * row, false);
             return true;
         },
         true},
        {kComponents,
         [&](HWND page) {
             // With every box cleared the total is 0K, and Next is pressed to provoke the refusal.
             if (ItemText(page, IDC_COMPONENT_TOTAL) != "0K") return false;
             PressButton(page, IDOK);
             return true;
         },
         true},
        {"Error",
         [&](HWND box) {
             if (MessageBoxText(box) != kNoComponentSelected) StepFailed(MessageBoxText(box));
             // The refusal must be owned by the components page itself, not by the setup window
             // behind it.
             if (!GetWindow(box, GW_OWNER) || WindowText(GetWindow(box, GW_OWNER)) != kComponents) {
                 StepFailed("the message is not owned by the page");
             }
             PressButton(box, IDOK);
             return true;
         }},
        {kComponents,
         [&](HWND page) {
             // Still the same page, nothing selected; choose the second alone and go on.
             ClickCheckBox(page, second, true);
             PressButton(page, IDOK);
             return true;
         },
         true},
        {kFinish,
         [&](HWND page) {
             // Finish sees the flags the page wrote back on Next: only the second component
             // selected. Back then returns to the components page.
             if (d.components[0].selected || !d.components[1].selected ||
                 d.components[2].selected) {
                 StepFailed("selected flags do not follow the check boxes");
             }
             PressButton(page, IDBACK);
             return true;
         }},
        Check(kComponents,
              [&](HWND page) {
                  // Coming back checks every row and sets every selected flag again, so the total
                  // is 5120 bytes, 5K.
                  for (int row = 0; row < 3; ++row) {
                      if (IsDlgButtonChecked(page, IDC_COMPONENT_CHECK + 2 * row) != BST_CHECKED ||
                          !d.components[row].selected) {
                          StepFailed("coming back does not check every component again");
                      }
                  }
                  ExpectText(page, IDC_COMPONENT_TOTAL, "5K");  // 1536 + 1536 + 2048
              }),
        Press(kFinish, IDOK),
    });
    EXPECT_TRUE(RunWizardOver(d));
    ExpectNoFailures(driver);
    // Finishing from the rechecked page keeps all three selected.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(d.components[row].selected);
}

// The two large sizes add to 4000000000, more than a 32-bit LONG holds. The expected total holds
// only if the sum does not wrap. 2000000000 / 1024 is exactly 1953125, and 4000000000 - 1024 =
// 3999998976 bytes is 3906249K.
TEST(ComponentsPage, LargeSizesAddUpWithoutOverflow) {
    auto description = Describe("T", {{"A", 2000000000}, {"B", 2000000000}, {"C", -1024}});
    DialogDriver driver({
        Press(kWelcome, IDOK),
        Press(kLicence, IDOK),
        Press(kDestination, IDOK),
        Check(kComponents,
              [](HWND page) {
                  ExpectText(page, IDC_COMPONENT_SIZE, "1953125K");
                  ExpectText(page, IDC_COMPONENT_SIZE + 4, "-1K");
                  ExpectText(page, IDC_COMPONENT_TOTAL, "3906249K");
              }),
        Press(kFinish, IDOK),
    });
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
}

TEST(DestinationPage, ALongFolderIsShownShortenedAndUsedWhole) {
    const std::string longFolder =
        "C:\\Program Files\\Microsoft ActiveSync\\Quillon Software\\Tallomat for Pocket "
        "PC\\Version 1";
    // A path with nothing to shorten between backslashes can come out longer than it went in.
    const std::string unbroken = "C:\\" + std::string(256, 'w');
    for (const std::string& folder : {longFolder, unbroken}) {
        SCOPED_TRACE(folder.size());
        auto description = Describe("Tallomat", {{"Tally", 1}}, "", folder);
        DialogDriver driver({
            Press(kWelcome, IDOK),
            Press(kLicence, IDOK),
            Check(kDestination,
                  [&](HWND page) {
                      std::string shown = ItemText(page, IDC_DESTINATION_PATH);
                      if (shown.find("...") == std::string::npos)
                          StepFailed("not shortened: " + shown);
                      // The shortened text may add at most four characters to the folder, the room
                      // an ellipsis needs when nothing can be dropped.
                      if (shown.size() > folder.size() + 4) StepFailed("shown too long: " + shown);
                  }),
            Press(kFinish, IDOK),
        });
        EXPECT_TRUE(RunWizardOver(*description));
        ExpectNoFailures(driver);
        // The whole folder is kept after Finish, whatever the page showed.
        EXPECT_EQ(folder, description->installFolder);
    }
}

// Each unusable folder makes Next show an Error box with the case's template filled in, and leaves
// the destination page open.
TEST(DestinationPage, NextRefusesAFolderThatCannotBeMadeNamingIt) {
    TempFolder folder;
    folder.WriteFile("file.txt", "x");
    const std::string package = folder.Path();
    const struct {
        const char* name;
        std::string folder;
        const char* format;
    } cases[] = {
        {"a drive letter doubled", "CC:\\Tally Test\\Sub", kFolderCannotBeMade},
        {"a drive that is not there", "Q:\\Tally", kFolderCannotBeMade},
        {"a character no path holds", "C:\\Tally|Test", kFolderCannotBeMade},
        {"below a file", package + "\\file.txt\\Tally", kFolderCannotBeMade},
        {"the package's own folder", package, kPackageFolderChosen},
        {"the package's own folder, spelt otherwise", package + "\\Sub\\..\\.",
         kPackageFolderChosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto description = Describe("Tallomat", {{"Tally", 1}}, "", c.folder);
        char message[MAX_PATH + 256];
        // Package cases name the package folder as found, not the spelling typed:
        // package\\Sub\\..\\. expects the plain package path.
        FormatWithTitle(message, sizeof(message), c.format,
                        c.format == kPackageFolderChosen ? package.c_str() : c.folder.c_str());
        // After the box, the same destination window is still open, hence sameWindow on the Cancel
        // step; leaving setup then makes the wizard return false.
        DialogDriver driver({
            Press(kWelcome, IDOK),
            Press(kLicence, IDOK),
            Press(kDestination, IDOK),
            ExpectMessage(message),
            Press(kDestination, IDCANCEL, true),
            Press(kExit, IDCANCEL),
        });
        EXPECT_FALSE(RunWizardOver(*description));
        ExpectNoFailures(driver);
        // A refused Next leaves the folder in the description as it was typed.
        EXPECT_EQ(c.folder, description->installFolder);
    }
}

// The relative folder is resolved against the current TempFolder: .. drops Sub, the slash becomes
// a backslash and the trailing backslash is removed.
TEST(DestinationPage, NextTakesTheFolderAbsoluteAndCanonical) {
    TempFolder folder;
    auto description = Describe("Tallomat", {{"Tally", 1}}, "", "Sub\\..\\Tally Test/Deep\\");
    DialogDriver driver({Press(kWelcome, IDOK), Press(kLicence, IDOK), Press(kDestination, IDOK),
                         Press(kFinish, IDOK)});
    EXPECT_TRUE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    EXPECT_EQ(folder.Path() + "\\Tally Test\\Deep", description->installFolder);
}

// The licence and the message file open at their top, with nothing selected.
TEST(WizardPages, TextPagesOpenAtTheirTopWithNothingSelected) {
    TempFolder folder;
    std::string text;
    for (int line = 1; line <= 80; ++line) text += "Line " + std::to_string(line) + "\r\n";
    folder.WriteFile("ReadMe.txt", text);
    auto description = Describe("Tallomat", {{"Tally", 1}}, "ReadMe.txt");
    auto atTop = [](int control) {
        return [control](HWND page) {
            // Start and end are preset to 1, so if EM_GETSEL left them unset they could not pass
            // as an empty selection at 0.
            DWORD start = 1;
            DWORD end = 1;
            SendDlgItemMessageA(page, control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                reinterpret_cast<LPARAM>(&end));
            if (start != 0 || end != 0) {
                StepFailed("selected " + std::to_string(start) + " to " + std::to_string(end));
            }
            if (SendDlgItemMessageA(page, control, EM_GETFIRSTVISIBLELINE, 0, 0) != 0) {
                StepFailed("not at the top");
            }
        };
    };
    // The welcome check only presses Next. Cancelling on the destination page and leaving setup
    // ends the run.
    DialogDriver driver({Check(kWelcome, [](HWND) {}), Check(kInfo, atTop(IDC_INFO_TEXT)),
                         Check(kLicence, atTop(IDC_LICENCE_TEXT)), Press(kDestination, IDCANCEL),
                         Press(kExit, IDCANCEL)});
    EXPECT_FALSE(RunWizardOver(*description));
    ExpectNoFailures(driver);
}

// Opens the chooser from the destination page and gives its dialog to steps.
std::vector<DriverStep> Browse(std::vector<DriverStep> chooserSteps,
                               std::function<void(HWND page)> afterwards) {
    // The afterwards check runs on the same destination window once the chooser has closed, then
    // setup is cancelled, so the wizard returns false in every chooser test.
    std::vector<DriverStep> steps = {Press(kWelcome, IDOK), Press(kLicence, IDOK),
                                     Press(kDestination, IDC_BROWSE)};
    steps.insert(steps.end(), chooserSteps.begin(), chooserSteps.end());
    steps.push_back(Check(kDestination, afterwards, IDCANCEL, true));
    steps.push_back(Press(kExit, IDCANCEL));
    return steps;
}

// The Path box shows the whole install folder, while the directory label stc1 shows its deepest
// existing part, here the TempFolder itself. The file name box edt1 must be hidden.
TEST(FolderChooser, OpensInTheDeepestExistingFolderAndOkKeepsTheWholePath) {
    TempFolder folder;
    const std::string installFolder = folder.Path() + "\\Not\\Yet\\There";
    auto description = Describe("Tallomat", {{"Tally", 1}}, "", installFolder);
    DialogDriver driver(Browse({Check(kChooser,
                                      [&](HWND chooser) {
                                          ExpectText(chooser, IDC_CHOOSER_PATH, installFolder);
                                          std::string current = ItemText(chooser, stc1);
                                          if (LowerCase(current) != LowerCase(folder.Path())) {
                                              StepFailed("chooser opened in " + current);
                                          }
                                          if (IsWindowVisible(GetDlgItem(chooser, edt1)))
                                              StepFailed("file name shown");
                                      })},
                               [&](HWND page) {
                                   // The page shows the chosen folder, shortened to its control.
                                   std::string shown = ItemText(page, IDC_DESTINATION_PATH);
                                   // 5 is the length of There, so this checks that the shown text
                                   // ends with it.
                                   if (shown != installFolder &&
                                       (shown.find("...") == std::string::npos ||
                                        shown.rfind("There") + 5 != shown.size())) {
                                       StepFailed("page shows " + shown);
                                   }
                               }));
    EXPECT_FALSE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    EXPECT_EQ(installFolder, description->installFolder);
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    // The chooser must leave the process's current folder where it was.
    EXPECT_EQ(folder.Path(), current);
}

TEST(FolderChooser, CancelLeavesTheFolderAndTypedPathsAreTakenOnOk) {
    TempFolder folder;
    const std::string installFolder = folder.Path();
    auto description = Describe("Tallomat", {{"Tally", 1}}, "", installFolder);
    // Cancel after typing elsewhere: nothing changes.
    {
        // Cancel discards what was typed. The page's Next button keeps its usual label, and the
        // description keeps its folder.
        DialogDriver driver(Browse({{kChooser,
                                     [](HWND chooser) {
                                         SetDlgItemTextA(chooser, IDC_CHOOSER_PATH,
                                                         "D:\\Elsewhere");
                                         PressButton(chooser, IDCANCEL);
                                         return true;
                                     }}},
                                   [](HWND page) { ExpectText(page, IDOK, "&Next >"); }));
        EXPECT_FALSE(RunWizardOver(*description));
        ExpectNoFailures(driver);
        EXPECT_EQ(installFolder, description->installFolder);
    }
    // OK after typing: the typed folder, which need not exist, becomes the install folder.
    {
        // D:\\Typed is short, so the page shows it whole.
        DialogDriver driver(
            Browse({{kChooser,
                     [](HWND chooser) {
                         SetDlgItemTextA(chooser, IDC_CHOOSER_PATH, "D:\\Typed");
                         PressButton(chooser, IDOK);
                         return true;
                     }}},
                   [](HWND page) { ExpectText(page, IDC_DESTINATION_PATH, "D:\\Typed"); }));
        EXPECT_FALSE(RunWizardOver(*description));
        ExpectNoFailures(driver);
        EXPECT_STREQ("D:\\Typed", description->installFolder);
    }
}

// An OK that the system turns down (the preset file name is a folder there, so OK opens it)
// keeps the chooser open; cancelling then leaves the install folder as it was.
TEST(FolderChooser, CancelAfterARefusedOkLeavesTheFolder) {
    TempFolder folder;
    // Created before the chooser opens, so its first listing already holds the folder.
    CreateDirectoryA((folder.Path() + "\\program.exe").c_str(), nullptr);
    const std::string installFolder = folder.Path();
    auto description = Describe("Tallomat", {{"Tally", 1}}, "", installFolder);
    DialogDriver driver(
        Browse({{kChooser,
                 [](HWND chooser) {
                     SetDlgItemTextA(chooser, IDC_CHOOSER_PATH, "D:\\Typed");
                     PressButton(chooser, IDOK);
                     return true;
                 }},
                {kChooser,
                 [](HWND chooser) {
                     // Wait until OK has opened the folder instead of closing.
                     if (!EndsWith(LowerCase(ItemText(chooser, stc1)), "\\program.exe")) {
                         // False keeps this step pending until the refused OK has moved the
                         // chooser into program.exe.
                         return false;
                     }
                     PressButton(chooser, IDCANCEL);
                     return true;
                 },
                 true}},
               [&](HWND page) { ExpectShownFolder(page, installFolder); }));
    EXPECT_FALSE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    EXPECT_EQ(installFolder, description->installFolder);
}

// Moving into a folder through the directory list rewrites the Path box; the process's current
// folder, which the chooser moves under Wine, is the package folder again afterwards.
TEST(FolderChooser, MovingThroughTheDirectoryListFollowsInThePathBox) {
    TempFolder folder;
    CreateDirectoryA((folder.Path() + "\\Skins").c_str(), nullptr);
    auto description = Describe("Tallomat", {{"Tally", 1}}, "", folder.Path() + "\\Missing");
    const std::string target = folder.Path() + "\\Skins";
    DialogDriver driver(Browse(
        {{kChooser,
          [](HWND chooser) {
              // lst2 is the file dialog's directory list, where folders appear in brackets. Both
              // the lower-case and the original spelling are tried.
              HWND list = GetDlgItem(chooser, lst2);
              LRESULT index =
                  SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("[skins]"));
              if (index == LB_ERR) {
                  index = SendMessageA(list, LB_FINDSTRINGEXACT, -1,
                                       reinterpret_cast<LPARAM>("[Skins]"));
              }
              // Without the entry the chooser is cancelled so the script can still finish, with
              // the failure recorded.
              if (index == LB_ERR) {
                  StepFailed("no [Skins] in the directory list");
                  PressButton(chooser, IDCANCEL);
                  return true;
              }
              // Selecting the entry and posting LBN_DBLCLK gives the dialog what a double-click on
              // the list would.
              SendMessageA(list, LB_SETCURSEL, index, 0);
              PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(lst2, LBN_DBLCLK),
                           reinterpret_cast<LPARAM>(list));
              return true;
          }},
         {kChooser,
          [&](HWND chooser) {
              // Returns false until the move into Skins has rewritten the Path box.
              if (LowerCase(ItemText(chooser, IDC_CHOOSER_PATH)) != LowerCase(target)) return false;
              PressButton(chooser, IDOK);
              return true;
          },
          true}},
        [](HWND) {}));
    EXPECT_FALSE(RunWizardOver(*description));
    ExpectNoFailures(driver);
    // Case-blind, since the chooser may report the folder's name in a different case.
    EXPECT_EQ(LowerCase(target), LowerCase(description->installFolder));
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_EQ(folder.Path(), current);
}

}  // namespace
