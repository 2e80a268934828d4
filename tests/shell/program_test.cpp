// Tallomat.exe as a user starts it: one copy, its window, Ctrl+Q, the exit code.
#include <gtest/gtest.h>

#include <string>

#include "pocketpc/aygshell.h"
#include "shell/application.h"
#include "shell/window_class_info.h"
#include "support/program_runner.h"

namespace {

const wchar_t kSettingsKey[] = L"Software\\Apps\\Quillon Software Tallomat";

// The main window class of the program, as its application object names it.
std::wstring MainClassName() {
    Application application(GetModuleHandleW(nullptr), const_cast<LPWSTR>(L""), SW_SHOW);
    return application.mainClass->className;
}

HWND WaitForWindow(const std::wstring& className) {
    for (int i = 0; i < 300; ++i) {
        HWND window = FindWindowW(className.c_str(), nullptr);
        if (window && IsWindowVisible(window)) return window;
        Sleep(20);
    }
    return nullptr;
}

int CountWindows(const std::wstring& className) {
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, className.c_str(), nullptr); w;
         w = FindWindowExW(nullptr, w, className.c_str(), nullptr))
        ++count;
    return count;
}

void PressCtrl(WORD key) {
    INPUT input[4] = {};
    WORD keys[4] = {VK_CONTROL, key, key, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        input[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, input, sizeof(INPUT));
}

bool KeyExists() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

TEST(Program, OneCopyRunsAndCtrlQEndsItWithZero) {
    const std::wstring className = MainClassName();
    ASSERT_EQ(CountWindows(className), 0);
    Program first;
    ASSERT_TRUE(first.Started());
    HWND window = WaitForWindow(className);
    ASSERT_NE(window, nullptr);

    // Full width of the work area, 26 pixels shorter, for the menu bar.
    RECT work, frame;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, work.right - work.left);
    EXPECT_EQ(frame.bottom - frame.top, work.bottom - work.top - MENU_BAR_HEIGHT);

    // A second start brings the first window to the front and ends with 0, registry untouched.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    Program second;
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_EQ(CountWindows(className), 1);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_FALSE(KeyExists());

    // Ctrl+Q closes the program with exit code 0.
    SetForegroundWindow(window);
    for (int i = 0; i < 50 && GetForegroundWindow() != window; ++i) Sleep(20);
    PressCtrl('Q');
    EXPECT_EQ(first.WaitForExit(), 0u);
    EXPECT_EQ(CountWindows(className), 0);
    // Only now: destroying the window that was in front moves the keyboard focus, late enough
    // to take the keys from a window already seen in front.
    DestroyWindow(other);
}

TEST(Program, CloseEndsWithZero) {
    const std::wstring className = MainClassName();
    Program program;
    ASSERT_TRUE(program.Started());
    HWND window = WaitForWindow(className);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST(Program, TwoStartsTogetherGiveOneWindowAndTheSecondEndsWithZero) {
    const std::wstring className = MainClassName();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(CountWindows(className), 0);
        Program first;
        Program second;
        ASSERT_TRUE(first.Started() && second.Started());
        ASSERT_NE(WaitForWindow(className), nullptr);
        // One of them ends with 0; the other runs on with the one window.
        HANDLE both[2] = {first.process, second.process};
        DWORD ended = WaitForMultipleObjects(2, both, FALSE, 10000) - WAIT_OBJECT_0;
        ASSERT_LT(ended, 2u);
        Program& gone = ended == 0 ? first : second;
        Program& running = ended == 0 ? second : first;
        EXPECT_EQ(gone.WaitForExit(), 0u);
        EXPECT_EQ(CountWindows(className), 1);
        PostMessageW(FindWindowW(className.c_str(), nullptr), WM_CLOSE, 0, 0);
        EXPECT_EQ(running.WaitForExit(), 0u);
    }
}
