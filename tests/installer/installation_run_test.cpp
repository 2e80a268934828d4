// The installation run end to end: the real InstallApp (what setup.exe runs) driven through its
// pages, installing into a desktop folder and handing over to the Application Manager stand-in;
// and the sample package installed by setup.exe and removed again by its Unsetup.exe.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app_manager.h"
#include "desktop_install.h"
#include "install_app.h"
#include "install_description.h"
#include "install_journal.h"
#include "install_test_support.h"
#include "resource.h"
#include "test_support.h"

namespace {

using Names = std::vector<std::string>;
using Values = std::map<std::string, std::string>;

// A package folder, an ActiveSync folder whose App Paths entry names the Application Manager
// (the stand-in, or a file that is not there), and the stand-in's record file.
class Desktop {
public:
    explicit Desktop(bool appManagerPresent = true) {
        CreateDirectoryA(ActiveSync().c_str(), nullptr);
        if (appManagerPresent) {
            // FALSE lets the copy overwrite a CEAppMgr.exe left by an earlier test.
            CopyFileA((StandInsFolder() + "\\CEAppMgr.exe").c_str(), AppManager().c_str(), FALSE);
        }
        SetAppManagerPath(AppManager());
        RecordAppManagerTo(Record());
        UseCeUtil(CeUtil::kStandIn);
        ClearCeUtilStore();
        folders.Write("Unsetup.exe", "uninstaller");
    }
    // Runs before the members go, so the record variable is reset and the store cleared while the
    // temporary folders still exist; PackageFolders removes them afterwards.
    ~Desktop() {
        RecordAppManagerTo("");
        ClearCeUtilStore();
    }
    std::string ActiveSync() const { return folders.Root() + "\\ActiveSync"; }
    std::string AppManager() const { return ActiveSync() + "\\CEAppMgr.exe"; }
    // The install folder of every package here: InstallDir is "Apps".
    std::string Apps() const { return ActiveSync() + "\\Apps"; }
    std::string Record() const { return folders.Root() + "\\record.txt"; }

    PackageFolders folders;
};

// One [ComponentN] section of Install.ini; extra is appended verbatim, so each of its lines must
// end with "\r\n".
struct ComponentIni {
    std::string productName;
    std::string fileRoot;
    std::string installSubDir;
    std::string extra = "";
};

// Components are numbered from 1 in vector order. For example {"Tally Skins", "Beta", "Skins"} at
// index 1 gives "[Component2]\r\nProductName=Tally
// Skins\r\nFileRoot=Beta\r\nInstallSubDir=Skins\r\n". An empty installSubDir is still written, as
// "InstallSubDir=\r\n".
std::string InstallIni(const std::vector<ComponentIni>& components) {
    std::string ini =
        "[Installer]\r\nWindowTitle=Tallomat\r\nProductTitle=Tallomat\r\n"
        "InstallDir=Apps\r\n";
    for (size_t i = 0; i < components.size(); ++i) {
        const ComponentIni& c = components[i];
        ini += "[Component" + std::to_string(i + 1) + "]\r\nProductName=" + c.productName +
               "\r\nFileRoot=" + c.fileRoot + "\r\nInstallSubDir=" + c.installSubDir + "\r\n" +
               c.extra;
    }
    return ini;
}

// A driver step for the dialog with this caption whose action presses button; the action always
// returns true.
DriverStep Press(const char* caption, int button) {
    return {caption, [button](HWND dialog) {
                PressButton(dialog, button);
                return true;
            }};
}

// Next through every page; onComponents acts on the component page before its Next.
std::vector<DriverStep> ThroughTheWizard(int componentCount,
                                         std::function<void(HWND)> onComponents = nullptr) {
    std::vector<DriverStep> steps = {Press("Welcome to Setup", IDOK),
                                     Press("Software License Agreement", IDOK),
                                     Press("Choose Destination Directory", IDOK)};
    // Select Components is only expected with more than one component; with one, the steps go
    // straight from the destination page to Finish Setup.
    if (componentCount > 1) {
        steps.push_back({"Select Components", [onComponents](HWND page) {
                             if (onComponents) onComponents(page);
                             PressButton(page, IDOK);
                             return true;
                         }});
    }
    steps.push_back(Press("Finish Setup", IDOK));
    return steps;
}

// Runs the installer as setup.exe does, with these steps and then these messages.
void RunInstaller(std::vector<DriverStep> steps, const std::vector<std::string>& messages = {}) {
    // Messages are appended after the wizard steps, so the driver expects them in this order once
    // the pages are done.
    for (const auto& message : messages) steps.push_back(ExpectMessage(message));
    DialogDriver driver(steps);
    // The installer runs inside this test program, with its module handle and an empty command
    // line; Run is expected to return 0 even in the tests whose runs end in an error message.
    InstallApp app(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
    EXPECT_EQ(0, app.Run());
    // Both checks are needed: AllStepsDone catches a dialog that never came, and each recorded
    // failure is reported on its own.
    EXPECT_TRUE(driver.AllStepsDone());
    for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
}

// Called before and after a test so that keys left by an earlier run cannot change what the test
// sees.
void RemoveKeys(const std::vector<ComponentIni>& components) {
    for (const auto& c : components) RemoveUninstallKey(c.productName);
}

TEST(InstallationRun, InstallsTheSelectedComponentsAndHandsThemOver) {
    Desktop desktop;
    const std::vector<ComponentIni> components = {
        {"Tally Program", "Alpha", "", "SyncObj=Tally Sync\r\nProductDesc=Tally for PPC\r\n"},
        {"Tally Skins", "Beta", "Skins"},
        {"Tally Sounds", "Gamma", "Sounds\\Deep\\Er"},
    };
    // The files are written with their own names as contents; the third component gets a .sh3
    // cabinet and an icon but no .ini file.
    RemoveKeys(components);
    desktop.folders.Write("Install.ini", InstallIni(components));
    for (const char* name :
         {"Alpha.arm.cab", "Alpha.ini", "Beta.arm.cab", "Beta.ini", "Gamma.sh3.cab", "Gamma.ico"}) {
        desktop.folders.Write(name, name);
    }
    // The second is not selected; the third's package has no .ini file.
    RunInstaller(ThroughTheWizard(
        3, [](HWND page) { ClickCheckBox(page, IDC_COMPONENT_CHECK + 2, false); }));

    const std::string apps = desktop.Apps();
    // The command line is the quoted Application Manager path, two spaces, then one quoted .ini
    // path per selected component. Gamma.ini is named in the third component's folder although no
    // Gamma.ini was copied there; the unselected second component does not appear.
    EXPECT_EQ("\"" + desktop.AppManager() + "\"  \"" + apps + "\\Alpha.ini\" \"" + apps +
                  "\\Sounds\\Deep\\Er\\Gamma.ini\"",
              WaitForRecord(desktop.Record()));
    // Every level of the nested sub-folder is listed. Unsetup.exe lands in Apps for the first
    // component (empty InstallSubDir) and again in Sounds\Deep\Er for the third; nothing of Beta
    // is copied.
    EXPECT_EQ(
        (Names{"Alpha.arm.cab", "Alpha.ini", "Sounds\\", "Sounds\\Deep\\", "Sounds\\Deep\\Er\\",
               "Sounds\\Deep\\Er\\Gamma.ico", "Sounds\\Deep\\Er\\Gamma.sh3.cab",
               "Sounds\\Deep\\Er\\Unsetup.exe", "Unsetup.exe"}),
        ListTree(apps));
    // DisplayName comes from ProductDesc, and UninstallString passes the ProductName unquoted
    // after the quoted Unsetup.exe path.
    EXPECT_EQ((Values{{"DisplayName", "Tally for PPC"},
                      {"UninstallString", "\"" + apps + "\\Unsetup.exe\" Tally Program"},
                      {"InstallLocation", apps},
                      {"FileRoot", "Alpha"},
                      {"EstimatedSize", "dword:1"}}),
              UninstallValues("Tally Program"));
    EXPECT_FALSE(UninstallKeyExists("Tally Skins"));
    EXPECT_EQ(apps + "\\Sounds\\Deep\\Er", UninstallValues("Tally Sounds")["InstallLocation"]);
    EXPECT_EQ("<*Invalid*>", CeUtilString("Root9\\Objects\\Tally Sync", "Store"));
    RemoveKeys(components);
}

TEST(InstallationRun, ASecondComponentThatFailsTakesBackItselfAndTheFirstOnly) {
    Desktop desktop;
    // The second's name does not fit the Uninstall key. Its folder lies inside the first's, so
    // both folders go only when the second is removed before the first.
    const std::vector<ComponentIni> components = {
        {"Tally One", "One", "A"},
        {"Tally Two " + std::string(240, 'x'), "Two", "A\\B"},
        {"Tally Three", "Three", "C"},
    };
    RemoveKeys(components);
    desktop.folders.Write("Install.ini", InstallIni(components));
    for (const char* name : {"One.ini", "Two.ini", "Two.arm.cab", "Three.ini"}) {
        desktop.folders.Write(name, "new");
    }
    // The third was installed before and is never touched.
    ASSERT_TRUE(CreateDirectoryA(desktop.Apps().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((desktop.Apps() + "\\C").c_str(), nullptr));
    // Write takes names relative to the package folder, so "..\\" reaches the temporary root and
    // from there the install folder.
    desktop.folders.Write("..\\ActiveSync\\Apps\\C\\Three.ini", "earlier");
    HKEY key;
    std::string path = std::string(kUninstallKey) + "\\Tally Three";
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // 8 bytes are "Earlier" with its terminating NUL.
    RegSetValueExA(key, "FileRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>("Earlier"), 8);
    RegCloseKey(key);

    RunInstaller(ThroughTheWizard(3), {kCannotSetRegistry});
    // Only the earlier C folder is left, so A and A\B, made by this run, were removed, the inner
    // one first.
    EXPECT_EQ((Names{"C\\", "C\\Three.ini"}), ListTree(desktop.Apps()));
    EXPECT_EQ("earlier", ReadWholeFile(desktop.Apps() + "\\C\\Three.ini"));
    EXPECT_FALSE(UninstallKeyExists("Tally One"));
    // The earlier key keeps exactly its one value, so the run never rewrote it.
    EXPECT_EQ((Values{{"FileRoot", "Earlier"}}), UninstallValues("Tally Three"));
    // A short 500 ms wait is enough to show that no handover took place.
    EXPECT_EQ("", WaitForRecord(desktop.Record(), 500)) << "the Application Manager ran";
    RemoveKeys(components);
}

TEST(InstallationRun, WithoutAnAppManagerToStartEverythingIsRemovedHighestFirst) {
    Desktop desktop(false);
    // Each folder inside the one before: only removal from the highest down empties them all.
    const std::vector<ComponentIni> components = {{"Tally One", "One", "A"},
                                                  {"Tally Two", "Two", "A\\B"},
                                                  {"Tally Three", "Three", "A\\B\\C"}};
    RemoveKeys(components);
    desktop.folders.Write("Install.ini", InstallIni(components));
    // One file per component, each of a different kind.
    for (const char* name : {"One.ini", "Two.arm.cab", "Three.ico"}) {
        desktop.folders.Write(name, "x");
    }
    // The handover fails because the App Paths entry names a missing program; the run then takes
    // back all three components.
    RunInstaller(ThroughTheWizard(3), {kAppManagerNotStarted});
    EXPECT_EQ(Names{}, ListTree(desktop.Apps()));
    for (const auto& c : components) EXPECT_FALSE(UninstallKeyExists(c.productName));
}

TEST(InstallationRun, CancellingTheWizardWritesNothing) {
    Desktop desktop;
    const std::vector<ComponentIni> components = {{"Tally One", "One", "", "SyncObj=S\r\n"}};
    RemoveKeys(components);
    desktop.folders.Write("Install.ini", InstallIni(components));
    desktop.folders.Write("One.ini", "x");
    // Cancel on Finish Setup opens the Exit Setup confirmation, and IDCANCEL there ends the run
    // before anything is written.
    RunInstaller({Press("Welcome to Setup", IDOK), Press("Software License Agreement", IDOK),
                  Press("Choose Destination Directory", IDOK), Press("Finish Setup", IDCANCEL),
                  Press("Exit Setup", IDCANCEL)});
    EXPECT_FALSE(Exists(desktop.Apps()));
    EXPECT_FALSE(UninstallKeyExists("Tally One"));
    // The SyncObj in the ini would have made this key had the run gone ahead.
    EXPECT_FALSE(CeUtilKeyExists("Root9"));
    EXPECT_EQ("", WaitForRecord(desktop.Record(), 500));
}

TEST(InstallationRun, ASecondRunInstallsIntoTheFolderOfTheFirst) {
    Desktop desktop;
    const std::vector<ComponentIni> components = {{"Tally One", "One", ""},
                                                  {"Tally Two", "Two", "Extras"}};
    RemoveKeys(components);
    desktop.folders.Write("Install.ini", InstallIni(components));
    desktop.folders.Write("One.ini", "one");
    desktop.folders.Write("Two.ini", "two");
    // The first run went to a folder of the user's choice.
    const std::string chosen = desktop.folders.Root() + "\\Tally Test";
    {
        // A committed journal run of the library calls, as setup makes it, installs the first
        // component into a folder outside Apps.
        InstallJournal journal;
        ASSERT_TRUE(journal.Begin());
        ComponentRecord record = {};
        strcpy(record.productName, "Tally One");
        strcpy(record.productDesc, "Tally One");
        strcpy(record.fileRoot, "One");
        strcpy(record.targetFolder, chosen.c_str());
        record.selected = TRUE;
        ASSERT_TRUE(CopyPackageFiles(record, nullptr, journal));
        ASSERT_TRUE(RegisterUninstall(record, nullptr, journal));
        journal.Commit();
    }
    // Index 2 is the Choose Destination Directory step built by ThroughTheWizard.
    std::vector<DriverStep> steps = ThroughTheWizard(2);
    steps[2] = {"Choose Destination Directory", [&](HWND page) {
                    // The page may shorten the folder with an ellipsis before its last part.
                    const std::string shown = ItemText(page, IDC_DESTINATION_PATH);
                    // 11 is the length of "\\Tally Test"; only that ending is compared because the
                    // page may shorten the rest of the path.
                    if (shown.size() < 11 || shown.substr(shown.size() - 11) != "\\Tally Test") {
                        // StepFailed records the failure while the step still presses OK, so the
                        // run goes on.
                        StepFailed("the page starts at " + ItemText(page, IDC_DESTINATION_PATH));
                    }
                    PressButton(page, IDOK);
                    return true;
                }};
    RunInstaller(steps);
    // The second component, never installed before, also goes below the folder of the first run
    // rather than into Apps.
    EXPECT_EQ(
        (Names{"Extras\\", "Extras\\Two.ini", "Extras\\Unsetup.exe", "One.ini", "Unsetup.exe"}),
        ListTree(chosen));
    EXPECT_FALSE(Exists(desktop.Apps()));
    EXPECT_EQ(chosen + "\\Extras", UninstallValues("Tally Two")["InstallLocation"]);
    RemoveKeys(components);
}

TEST(InstallationRun, HostileValuesAreRefusedWithNothingLeftOnTheDesktop) {
    const struct {
        const char* name;
        ComponentIni component;
        const char* message;
    } cases[] = {
        {"FileRoot up a level", {"Tally", "..\\x", ""}, kCannotCopyFiles},
        {"FileRoot with a folder", {"Tally", "a\\b", ""}, kCannotCopyFiles},
        {"FileRoot with a drive", {"Tally", "C:x", ""}, kCannotCopyFiles},
        {"InstallSubDir up two levels", {"Tally", "Tally", "..\\.."}, kCannotCopyFiles},
        {"quote in the ProductName", {"Tally \"Pro\"", "Tally", "Pro"}, kCannotSetRegistry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Desktop for each case, so what one case leaves cannot hide in the next.
        Desktop desktop;
        RemoveKeys({c.component});
        desktop.folders.Write("Install.ini", InstallIni({c.component}));
        // What each value would reach if it were followed.
        desktop.folders.Write("..\\x.ini", "outside the package");
        // Relative to the current folder, which is the package folder, so "a" is a sub-folder of
        // the package.
        CreateDirectoryA("a", nullptr);
        desktop.folders.Write("a\\b.ini", "in a sub-folder");
        desktop.folders.Write("Tally.ini", "package");
        // Taken over the whole temporary root, so a file copied or removed anywhere in it shows as
        // a difference.
        const Names before = ListTree(desktop.folders.Root());

        RunInstaller(ThroughTheWizard(1), {c.message});
        Names after = ListTree(desktop.folders.Root());
        // A folder made on the way to the component's folder stays, empty.
        if (c.message == kCannotSetRegistry) {
            EXPECT_EQ(Names{}, ListTree(desktop.Apps()));
            after.erase(std::remove(after.begin(), after.end(), "ActiveSync\\Apps\\"), after.end());
        }
        EXPECT_EQ(before, after);
        EXPECT_FALSE(UninstallKeyExists(c.component.productName));
        EXPECT_EQ("", WaitForRecord(desktop.Record(), 200));
    }
}

// --- setup.exe and Unsetup.exe as programs of their own ---

TEST(SamplePackage, SetupInstallsItAndItsUninstallStringsTakeItAllBack) {
    // The built sample package, run as its own setup.exe process with the package as its current
    // folder.
    Desktop desktop;
    const std::string package = BuildFolder() + "\\package";
    ASSERT_TRUE(Exists(package + "\\Install.ini"));
    for (const char* name : {"Tallomat", "Tallomat Skins"}) RemoveUninstallKey(name);

    Process setup(package + "\\setup.exe", "\"" + package + "\\setup.exe\"", package);
    ASSERT_TRUE(setup.Started());
    for (const char* page :
         {"Welcome to Setup", "Important Information", "Software License Agreement",
          "Choose Destination Directory", "Select Components", "Finish Setup"}) {
        // The sample's pages include Important Information, which the in-process tests never show.
        ASSERT_TRUE(setup.Press(page, IDOK)) << page;
    }
    const std::string folder = desktop.ActiveSync() + "\\Tallomat";
    EXPECT_EQ("\"" + desktop.AppManager() + "\"  \"" + folder + "\\Tallomat.ini\" \"" + folder +
                  "\\TallomatMedia.ini\"",
              WaitForRecord(desktop.Record()));
    EXPECT_EQ(0, setup.ExitCode());
    EXPECT_EQ((Names{"Tallomat.arm.cab", "Tallomat.ini", "TallomatMedia.arm.cab",
                     "TallomatMedia.ini", "Unsetup.exe"}),
              ListFolder(folder));
    for (const char* cabinet : {"Tallomat.arm.cab", "TallomatMedia.arm.cab"}) {
        // "MSCF" is the signature at the start of a cabinet file, so the real cabinets were
        // copied, not placeholders.
        EXPECT_EQ("MSCF", ReadWholeFile(folder + "\\" + cabinet).substr(0, 4)) << cabinet;
    }

    // Each UninstallString run as the system runs it; the uninstaller asks first.
    for (const char* name : {"Tallomat", "Tallomat Skins"}) {
        SCOPED_TRACE(name);
        Values values = UninstallValues(name);
        // Seven values per key here; DisplayVersion and Publisher come from the sample's
        // Install.ini.
        ASSERT_EQ(7u, values.size());
        EXPECT_EQ("1.0", values["DisplayVersion"]);
        EXPECT_EQ("Quillon Software", values["Publisher"]);
        // No program and no folder: the UninstallString alone says what runs, as when the system
        // runs it.
        Process unsetup("", values["UninstallString"], "");
        ASSERT_TRUE(unsetup.Started()) << values["UninstallString"];
        std::string question;
        std::string done;
        // The first Uninstall box is the question, answered Yes; the second is the result,
        // answered OK, and its text is checked exactly.
        ASSERT_TRUE(unsetup.Press("Uninstall", IDYES, &question));
        EXPECT_NE(std::string::npos, question.find(name)) << question;
        ASSERT_TRUE(unsetup.Press("Uninstall", IDOK, &done));
        EXPECT_EQ(std::string(name) + " was removed from this computer.", done);
        EXPECT_EQ(0, unsetup.ExitCode());
        EXPECT_FALSE(UninstallKeyExists(name));
    }
    // Both components share this folder, and it is waited for because it can still be there when
    // the exit codes have been read.
    EXPECT_TRUE(WaitUntilGone(folder)) << "left: " << ListTree(folder).size() << " entries";
    EXPECT_EQ(Names{}, ListTree(desktop.ActiveSync() + "\\Tallomat"));
}

TEST(SamplePackage, AnInstallDirUpALevelIsInstalledCanonicalAndRemovedWhole) {
    Desktop desktop;
    const std::vector<ComponentIni> components = {{"Tally Up", "Up", ""}};
    RemoveKeys(components);
    // A single component given in [Installer] itself, with an InstallDir that leads up out of the
    // ActiveSync folder.
    desktop.folders.Write("Install.ini",
                          "[Installer]\r\nProductTitle=Tally\r\n"
                          "InstallDir=..\\Up Here\r\nProductName=Tally Up\r\n"
                          "FileRoot=Up\r\n");
    desktop.folders.Write("Up.ini", "up");
    // The real Unsetup.exe, into the current (package) folder, so the UninstallString can run.
    CopyFileA((BuildFolder() + "\\bin\\Unsetup.exe").c_str(), "Unsetup.exe", FALSE);
    RunInstaller(ThroughTheWizard(1));
    const std::string folder = desktop.folders.Root() + "\\Up Here";
    Values values = UninstallValues("Tally Up");
    // The location is stored without the "..", as the folder beside ActiveSync.
    EXPECT_EQ(folder, values["InstallLocation"]);

    Process unsetup("", values["UninstallString"], "");
    ASSERT_TRUE(unsetup.Started());
    ASSERT_TRUE(unsetup.Press("Uninstall", IDYES));
    std::string done;
    ASSERT_TRUE(unsetup.Press("Uninstall", IDOK, &done));
    EXPECT_EQ("Tally Up was removed from this computer.", done);
    EXPECT_EQ(0, unsetup.ExitCode());
    EXPECT_FALSE(UninstallKeyExists("Tally Up"));
    EXPECT_TRUE(WaitUntilGone(folder));
}

// Registers a component as installed in `folder`, through a journal as setup does.
bool RegisterComponent(const char* name, const char* fileRoot, const std::string& folder) {
    ComponentRecord record = {};
    strcpy(record.productName, name);
    strcpy(record.productDesc, name);
    strcpy(record.fileRoot, fileRoot);
    strcpy(record.targetFolder, folder.c_str());
    InstallJournal journal;
    if (!journal.Begin() || !RegisterUninstall(record, nullptr, journal)) return false;
    journal.Commit();
    return true;
}

// Unsetup.exe in the folder "Own" on the desktop, as setup leaves it beside a component, and a
// folder "Other" beside it.
class Unsetup : public ::testing::Test {
protected:
    // The real Unsetup.exe is needed here because each test runs it against entries it registers.
    void SetUp() override {
        CreateDirectoryA(own.c_str(), nullptr);
        CreateDirectoryA(other.c_str(), nullptr);
        ASSERT_TRUE(
            CopyFileA((BuildFolder() + "\\bin\\Unsetup.exe").c_str(), unsetup.c_str(), FALSE));
    }

    // Declared first, since own and other are initialised from it in declaration order.
    PackageFolders folders;
    const std::string own = folders.Desktop() + "\\Own";
    const std::string other = folders.Desktop() + "\\Other";
    const std::string unsetup = own + "\\Unsetup.exe";
};

TEST_F(Unsetup, KeepsTheEntryAndSaysWhatIsLeftWhileAFileCannotBeDeleted) {
    // Relative to the package folder, so "..\\desktop" is the desktop folder.
    folders.Write("..\\desktop\\Own\\Tally.arm.cab", "cab");
    folders.Write("..\\desktop\\Own\\Tally.ini", "ini");
    // Copied from read-only media by an earlier setup.
    SetFileAttributesA((own + "\\Tally.arm.cab").c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveUninstallKey("Tally");
    ASSERT_TRUE(RegisterComponent("Tally", "Tally", own));
    // A program holds the .ini file open.
    HANDLE held = CreateFileA((own + "\\Tally.ini").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    {
        Process process(unsetup, "\"" + unsetup + "\" Tally", "");
        std::string text;
        ASSERT_TRUE(process.Press("Uninstall", IDYES));
        ASSERT_TRUE(process.Press("Uninstall", IDOK, &text));
        EXPECT_NE(std::string::npos, text.find(own + "\\Tally.ini")) << text;
        // Exit code 1 with the key kept, yet the read-only cabinet is gone, so deletion goes past
        // the read-only attribute.
        EXPECT_EQ(1, process.ExitCode());
    }
    EXPECT_TRUE(UninstallKeyExists("Tally"));
    EXPECT_FALSE(Exists(own + "\\Tally.arm.cab"));
    CloseHandle(held);
    // Once the file is free the entry removes the rest.
    {
        Process process(unsetup, "\"" + unsetup + "\" Tally", "");
        ASSERT_TRUE(process.Press("Uninstall", IDYES));
        ASSERT_TRUE(process.Press("Uninstall", IDOK));
        EXPECT_EQ(0, process.ExitCode());
    }
    EXPECT_FALSE(UninstallKeyExists("Tally"));
    EXPECT_TRUE(WaitUntilGone(own));
}

TEST_F(Unsetup, AProductNameCannotForgeTheFinishingHandOver) {
    folders.Write("..\\desktop\\Other\\Unsetup.exe", "another component's uninstaller");
    // The desktop path with each backslash replaced by a forward slash.
    std::string forward = other;
    for (char& ch : forward) ch = ch == '\\' ? '/' : ch;
    // What the system runs for a component whose ProductName is "/finish 1 <other folder>".
    Process process(unsetup, "\"" + unsetup + "\" /finish 1 " + forward, "");
    std::string text;
    // Only one box comes: the product is not installed, so there is no question.
    ASSERT_TRUE(process.Press("Uninstall", IDOK, &text));
    EXPECT_NE(std::string::npos, text.find("is not installed")) << text;
    EXPECT_EQ(1, process.ExitCode());
    // The other folder's uninstaller keeps its contents.
    EXPECT_EQ("another component's uninstaller", ReadWholeFile(other + "\\Unsetup.exe"));
}

// Decoys sit where each hostile key's InstallLocation and FileRoot would lead; each must survive.
TEST_F(Unsetup, RefusesAMissingKeyAndKeysThatLeadOutsideItsFolder) {
    folders.Write("..\\desktop\\Other\\Evil.ini", "keep");
    folders.Write("..\\desktop\\Own\\Evil.ini", "keep");
    folders.Write("..\\desktop\\x.ini", "keep");

    const struct {
        const char* name;
        const char* location;  // nullptr: no key
        const char* fileRoot;
        const char* message;
    } cases[] = {
        {"Nobody", nullptr, nullptr, "Nobody is not installed on this computer."},
        {"Evil Elsewhere", "Other", "Evil", nullptr},
        {"Evil Root", "Own", "..\\x", nullptr},
        {"Evil Parent", "Own\\..\\Other", "Evil", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before and after each case, so the cases cannot see each other's entries.
        RemoveUninstallKey(c.name);
        if (c.location) {
            ASSERT_TRUE(
                RegisterComponent(c.name, c.fileRoot, folders.Desktop() + "\\" + c.location));
        }
        Process process(unsetup, "\"" + unsetup + "\" " + c.name, "");
        std::string text;
        ASSERT_TRUE(process.Press("Uninstall", IDOK, &text));
        // Without a key the message is exact; with a refused key only its "nothing was removed"
        // part is checked.
        if (c.message) {
            EXPECT_EQ(c.message, text);
        } else {
            EXPECT_NE(std::string::npos, text.find("nothing was removed")) << text;
        }
        EXPECT_EQ(1, process.ExitCode());
        // A refused entry keeps its key; only the case without a key has none afterwards.
        EXPECT_EQ(c.location != nullptr, UninstallKeyExists(c.name));
        RemoveUninstallKey(c.name);
    }
    // Every decoy and Own's Unsetup.exe are still there after all four cases.
    EXPECT_EQ((Names{"Other\\", "Other\\Evil.ini", "Own\\", "Own\\Evil.ini", "Own\\Unsetup.exe",
                     "x.ini"}),
              ListTree(folders.Desktop()));
}

}  // namespace
