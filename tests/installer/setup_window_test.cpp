// The background window, the application object and the installation run as far as the wizard.
#include <gtest/gtest.h>

#include <string>

#include "app_manager.h"
#include "install_app.h"
#include "install_description.h"
#include "resource.h"
#include "setup_app.h"
#include "setup_window.h"
#include "test_support.h"

namespace {

// A program path written as the registry value that FindAppManager reads; the "present" case below
// expects this exact string back in description.appManagerPath.
const char kStandInAppManager[] = "C:\\windows\\notepad.exe";

// Null once the installer has destroyed its background window, which several tests check after Run
// returns.
HWND FindBackgroundWindow() { return FindThreadWindow(kSetupClassName, false); }

// The gradient's 64 bands, read back along the window's right edge. Empty when all match.
std::string GradientMismatch(HWND window) {
    // Bands come from the client height, so the check follows whatever size the window actually
    // has.
    RECT client;
    GetClientRect(window, &client);
    const int height = client.bottom;
    // A column two pixels in from the right edge, away from the message box in the centre and from
    // the title at the left.
    const int x = client.right - 2;
    HDC dc = GetDC(window);
    std::string mismatch;
    // The inner break ends the band and the loop condition ends the scan, so only the first
    // mismatch is reported.
    for (int band = 0; band < 64 && mismatch.empty(); ++band) {
        // Band 32 should be blue 240*32/64 = 120, and band 63 should be blue 236, so no band
        // reaches full 240.
        const COLORREF expected = RGB(0, 0, (240 * band) / 64);
        // Integer division spreads any remainder of height/64 over the bands; with a height of 768
        // every band has 12 rows, band 1 covering rows 12 to 23.
        for (int y = (band * height) / 64; y < ((band + 1) * height) / 64; ++y) {
            COLORREF shown = GetPixel(dc, x, y);
            if (shown != expected) {
                mismatch = "band " + std::to_string(band) + " row " + std::to_string(y) +
                           " shows " + std::to_string(shown);
                break;
            }
        }
    }
    ReleaseDC(window, dc);
    return mismatch;
}

// Rows of the area left of the centred message box that hold white (title) pixels.
std::vector<int> WhiteRows(HWND window, int bottom) {
    HDC dc = GetDC(window);
    std::vector<int> rows;
    // Only even rows and columns are sampled, so reported rows are always even.
    for (int y = 0; y < bottom; y += 2) {
        for (int x = 0; x < 240; x += 2) {
            if (GetPixel(dc, x, y) == RGB(255, 255, 255)) {
                // One entry per row, however many white pixels it holds.
                rows.push_back(y);
                break;
            }
        }
    }
    ReleaseDC(window, dc);
    return rows;
}

// Waits (by being called again) until the background window is painted, then runs check.
DriverStep OverGradient(const std::string& message, std::function<void(HWND background)> check) {
    // Shared so that every copy of the step sees the same deadline; zero means the message box has
    // not yet been seen.
    auto deadline = std::make_shared<DWORD>(0);
    return {"Error", [=](HWND box) {
                // The five seconds count from the first call, not from when the step was built.
                if (*deadline == 0) *deadline = GetTickCount() + 5000;
                HWND background = FindBackgroundWindow();
                std::string mismatch = background ? GradientMismatch(background) : "no window";
                // Returning false while painting may still be in progress makes the driver call
                // the step again later.
                if (!mismatch.empty() && GetTickCount() < *deadline) return false;
                // After the deadline the step records the failure but still runs the other checks
                // and presses OK, so the installer can end.
                if (!mismatch.empty()) StepFailed("gradient: " + mismatch);
                if (MessageBoxText(box) != message) StepFailed("message " + MessageBoxText(box));
                if (GetWindow(box, GW_OWNER) != background) StepFailed("box not owned by window");
                if (background) check(background);
                // Without this press the message box stays up and the installer never returns from
                // Run.
                PressButton(box, IDOK);
                return true;
            }};
}

int RunInstaller() {
    // An empty command line, as setup.exe gets when started without arguments.
    InstallApp app(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
    return app.Run();
}

void ExpectNoFailures(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllStepsDone());
    // Failures recorded through StepFailed inside steps are only reported here, after the run.
    for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
}

TEST(SetupWindow, MissingInstallIniShowsTheMessageOverTheGradientAndEndsWithZero) {
    TempFolder folder;
    DialogDriver driver({OverGradient(kNotEnoughInformation, [](HWND background) {
        RECT rect;
        GetWindowRect(background, &rect);
        EXPECT_EQ(0, rect.left);
        EXPECT_EQ(0, rect.top);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), rect.right);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), rect.bottom);
        EXPECT_EQ(WS_POPUP | WS_VISIBLE,
                  GetWindowLongA(background, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CAPTION));
        EXPECT_EQ(kSetupWindowTitle, WindowText(background));
        // Install.ini is absent, so there is no WindowTitle and the top-left area must have no
        // white pixel.
        EXPECT_TRUE(WhiteRows(background, 300).empty()) << "a title without a WindowTitle";
    })});
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
    EXPECT_EQ(nullptr, FindBackgroundWindow());
}

TEST(SetupWindow, GradientBandsOnThe768PixelScreen) {
    // Each band is 768/64 = 12 rows only on this screen height; the rows below depend on it.
    ASSERT_EQ(768, GetSystemMetrics(SM_CYSCREEN)) << "the test screen is 1024x768";
    TempFolder folder;
    DialogDriver driver({OverGradient(kNotEnoughInformation, [](HWND background) {
        HDC dc = GetDC(background);
        // 64 bands of 12 pixels: the first black, the last of blue 236.
        for (int y : {0, 11}) EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 1000, y)) << y;
        // Band 1 is blue 240/64 = 3; band 2 at row 24 is 480/64 = 7.
        for (int y : {12, 23}) EXPECT_EQ(RGB(0, 0, 3), GetPixel(dc, 1000, y)) << y;
        EXPECT_EQ(RGB(0, 0, 7), GetPixel(dc, 1000, 24));
        for (int y : {756, 767}) EXPECT_EQ(RGB(0, 0, 236), GetPixel(dc, 1000, y)) << y;
        // Row 755 is the last row of band 62, blue 240*62/64 = 232.
        EXPECT_EQ(RGB(0, 0, 232), GetPixel(dc, 1000, 755));
        ReleaseDC(background, dc);
    })});
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
}

TEST(SetupWindow, ALongWindowTitleWrapsAtWordsInWhite) {
    TempFolder folder;
    const std::string title = "Tallomat & Friends: counting things on a Pocket PC handheld";
    folder.WriteFile("Install.ini", "[Installer]\r\nWindowTitle=" + title + "\r\n");
    DialogDriver driver({OverGradient(kNotEnoughInformation, [&](HWND background) {
        auto* object = reinterpret_cast<SetupWindow*>(GetWindowLongPtrA(background, 0));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(title, object->Text());
        // 48-point letters are 64 pixels high: the title needs more than one line and
        // far fewer than five.
        std::vector<int> rows = WhiteRows(background, 400);
        ASSERT_FALSE(rows.empty());
        // The first line starts near the top of the window.
        EXPECT_LT(rows.front(), 30);
        // Beyond 80 means at least a second line was drawn; below 320 means fewer than five
        // 64-pixel lines.
        EXPECT_GT(rows.back(), 80);
        EXPECT_LT(rows.back(), 320);
    })});
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
}

// The rightmost column holding white pixels in the first line of the title.
int TitleRightEdge(const std::string& title) {
    // Each call makes its own folder and runs its own installer, so two calls do not share state.
    TempFolder folder;
    folder.WriteFile("Install.ini", "[Installer]\r\nWindowTitle=" + title + "\r\n");
    // Stays -1 if no white pixel appears in the scanned 400 by 70 area.
    int right = -1;
    DialogDriver driver({OverGradient(kNotEnoughInformation, [&](HWND background) {
        HDC dc = GetDC(background);
        for (int x = 0; x < 400; ++x) {
            for (int y = 0; y < 70; ++y) {
                if (GetPixel(dc, x, y) == RGB(255, 255, 255)) right = x;
            }
        }
        ReleaseDC(background, dc);
    })});
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
    return right;
}

TEST(SetupWindow, AnAmpersandInTheTitleIsShownLiterally) {
    const int plain = TitleRightEdge("WW");
    // Shown literally, "W&W" is three characters wide, so its right edge lies about one letter
    // further right than that of "WW".
    const int withAmpersand = TitleRightEdge("W&W");
    EXPECT_GT(plain, 0);
    // As a prefix the ampersand would only underline the second W.
    EXPECT_GT(withAmpersand, plain + 10);
}

class NoWindowApp : public SetupApp {
public:
    using SetupApp::SetupApp;
    // A null window makes Run end with -1, as the test below expects.
    SetupWindow* MakeWindow() override { return nullptr; }
};

// A window of a class that nobody registers: creating it fails.
class UnregisteredWindow : public SetupWindow {
public:
    // The class name is one that no code in this document registers, so creating a window of it
    // cannot succeed.
    UnregisteredWindow() : SetupWindow(0, 0) { className_ = "Tallomat_NoSuchClass"; }
    bool RegisterWindowClass(HINSTANCE) override { return false; }
    // Empty, so nothing runs if a window should appear after all.
    void OnStart() override {}
};

class UnregisteredApp : public SetupApp {
public:
    using SetupApp::SetupApp;
    SetupWindow* MakeWindow() override { return new UnregisteredWindow(); }
};

TEST(SetupApp, EndsWithMinusOneWhenNoWindowCanBeMade) {
    NoWindowApp noObject(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
    EXPECT_EQ(-1, noObject.Run());
    UnregisteredApp noWindow(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL);
    EXPECT_EQ(-1, noWindow.Run());
}

TEST(FindAppManager, ReadsTheAppPathsKeyOrShowsTheActiveSyncMessage) {
    const struct {
        const char* name;
        std::string value;  // empty: no key
        bool found;
    } cases[] = {
        {"no key", "", false},
        {"present", kStandInAppManager, true},
        {"259 characters", "C:\\" + std::string(256, 'a'), true},
        {"260 characters", "C:\\" + std::string(257, 'a'), false},
        {"far too long", "C:\\" + std::string(1000, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a missing key, so a value from an earlier case cannot carry over.
        RemoveAppManagerKey();
        if (!c.value.empty()) SetAppManagerPath(c.value);
        InstallDescription description = {};
        std::vector<DriverStep> steps;
        // Only cases that are not found expect the message; the others run with a driver that has
        // no steps.
        if (!c.found) steps.push_back(ExpectMessage(kActiveSyncMissing));
        DialogDriver driver(steps);
        EXPECT_EQ(c.found, FindAppManager(description, nullptr));
        // The path stays empty whenever the lookup fails.
        EXPECT_EQ(c.found ? c.value : std::string(), description.appManagerPath);
        ExpectNoFailures(driver);
    }
}

// InstallDir is relative; the wizard test expects it joined to C:\windows on the destination page.
const char kOneComponentIni[] =
    "[Installer]\r\nWindowTitle=Tallomat\r\nProductTitle=Tallomat\r\nProductName=Tally\r\n"
    "InstallDir=Apps\\Tool\r\n";

TEST(RunInstallation, WithoutTheAppManagerEndsBeforeAnyPage) {
    TempFolder folder;
    folder.WriteFile("Install.ini", kOneComponentIni);
    RemoveAppManagerKey();
    // Without the key, the only dialog is the message over the gradient, and Run still returns 0.
    DialogDriver driver({OverGradient(kActiveSyncMissing, [](HWND) {})});
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
}

TEST(RunInstallation, CancellingTheWizardEndsWithZero) {
    TempFolder folder;
    folder.WriteFile("Install.ini", kOneComponentIni);
    SetAppManagerPath(kStandInAppManager);
    // Steps are listed in the order the dialogs are expected to appear.
    DialogDriver driver({
        {"Welcome to Setup",
         [](HWND page) {
             PressButton(page, IDCANCEL);
             return true;
         }},
        {"Exit Setup",
         [](HWND box) {
             PressButton(box, IDCANCEL);
             return true;
         }},
    });
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
    EXPECT_EQ(nullptr, FindBackgroundWindow());
}

TEST(RunInstallation, RunsTheWizardOverTheBackgroundWithTheComposedFolder) {
    TempFolder folder;
    folder.WriteFile("Install.ini", kOneComponentIni);
    SetAppManagerPath(kStandInAppManager);
    // Checks that each page is owned by the background window, then presses OK to move to the next
    // page.
    auto next = [](HWND page) {
        if (GetWindow(page, GW_OWNER) != FindBackgroundWindow()) StepFailed("page owner");
        PressButton(page, IDOK);
        return true;
    };
    DialogDriver driver({
        {"Welcome to Setup", next},
        {"Software License Agreement", next},
        {"Choose Destination Directory",
         [&](HWND page) {
             if (ItemText(page, IDC_DESTINATION_PATH) != "C:\\windows\\Apps\\Tool") {
                 StepFailed("folder " + ItemText(page, IDC_DESTINATION_PATH));
             }
             return next(page);
         }},
        // The installation after Finish is the run test's; here the run ends on the last page.
        {"Finish Setup",
         [](HWND page) {
             // Cancelling here stops before any files are installed, and brings up the exit box
             // handled next.
             PressButton(page, IDCANCEL);
             return true;
         }},
        {"Exit Setup",
         [](HWND box) {
             PressButton(box, IDCANCEL);
             return true;
         }},
    });
    EXPECT_EQ(0, RunInstaller());
    ExpectNoFailures(driver);
}

// setup.exe itself, started with arguments that it must ignore, in a folder without a package.
TEST(SetupProgram, IgnoresItsArgumentsAndEndsWithZeroAfterTheMessage) {
    TempFolder folder;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = self;
    // The test executable and setup.exe are expected in the same folder; rfind keeps the trailing
    // backslash.
    program = program.substr(0, program.rfind('\\') + 1) + "setup.exe";
    // The arguments are ones that setup.exe must ignore, and the working directory is the empty
    // temporary folder.
    std::string commandLine = "\"" + program + "\" /s -x Install.ini";

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line, so it gets a writable buffer instead of
    // c_str().
    ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                               nullptr, folder.Path().c_str(), &startup, &process))
        << program;

    struct Found {
        DWORD processId;
        HWND box = nullptr;
        HWND background = nullptr;
    } found{process.dwProcessId};
    const DWORD deadline = GetTickCount() + 20000;
    while (!found.box && GetTickCount() < deadline) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* f = reinterpret_cast<Found*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // Only visible windows of the started process count; returning TRUE keeps
                // enumerating, so one pass can find both the box and the background.
                if (owner != f->processId || !IsWindowVisible(window)) return TRUE;
                char className[32];
                GetClassNameA(window, className, sizeof(className));
                if (strcmp(className, "#32770") == 0) f->box = window;
                if (strcmp(className, kSetupClassName) == 0) f->background = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        // Polls every 20 ms until the box appears or 20 seconds have passed.
        if (!found.box) Sleep(20);
    }
    ASSERT_NE(nullptr, found.box) << "no message from setup.exe";
    EXPECT_EQ(kNotEnoughInformation, MessageBoxText(found.box));
    ASSERT_NE(nullptr, found.background);
    EXPECT_EQ(kSetupWindowTitle, WindowText(found.background));
    RECT rect;
    GetWindowRect(found.background, &rect);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), rect.right - rect.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), rect.bottom - rect.top);

    // Dismissing the message box should let setup.exe exit by itself.
    PostMessageA(found.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
    // Starts at 1, so a failed GetExitCodeProcess cannot pass as an exit code of 0.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(0u, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
