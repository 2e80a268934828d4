// The Pocket PC layer's input: tap or tap-and-hold, and application buttons bound to windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "pocketpc/aygshell.h"

namespace {

// Every WM_KEYDOWN, WM_CHAR and WM_KEYUP that reaches the test window is kept here in arrival
// order. The message and its wParam go into two parallel vectors, so the same index in each
// describes one message.
struct Seen {
    static inline std::vector<UINT> messages;
    static inline std::vector<WPARAM> codes;
};

// Logs only the three keyboard messages, then hands every message to the default procedure so the
// window otherwise behaves normally.
LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP) {
        Seen::messages.push_back(message);
        Seen::codes.push_back(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Record;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TallomatInputTest";
    // The second test registers the class again, which fails; the class from the first
    // registration stays and CreateWindowExW still finds it.
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"TallomatInputTest", L"input", WS_POPUP | WS_VISIBLE, 0, 0,
                                  100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    // Waits at most 250 × 20 ms, five seconds, for the window to come to the front, and returns it
    // either way.
    for (int i = 0; i < 250 && GetForegroundWindow() != window; ++i) Sleep(20);
    return window;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // TranslateMessage is what adds the WM_CHAR after a key-down that has a character, so the
        // expected sequences below depend on it.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

TEST(RecognizeGesture, TapEndsAtOnceAndHoldAfterTheHoldTime) {
    HWND window = MakeWindow();
    // Three pixels past the system drag threshold, so a move this far counts as leaving the press
    // point.
    const int away = GetSystemMetrics(SM_CXDRAG) + 3;
    struct Case {
        std::vector<UINT> queued;  // mouse messages waiting when the press is judged
        int moveX;  // where the moves go, from the press point
        DWORD result;
    } cases[] = {
        {{WM_LBUTTONUP}, 0, 0},
        {{}, 0, GN_CONTEXTMENU},
        {{WM_MOUSEMOVE}, 1, GN_CONTEXTMENU},
        {{WM_MOUSEMOVE}, away, 0},
        {{WM_MOUSEMOVE, WM_LBUTTONUP}, 1, 0},
    };
    for (const Case& c : cases) {
        // Labels each case by queue length and offset, e.g. one queued move of 1 pixel traces as
        // 101.
        SCOPED_TRACE(c.queued.size() * 100 + c.moveX);
        // The cursor rests on the press point, and the moves that brought it there are gone.
        POINT press = {40, 40};
        ClientToScreen(window, &press);
        SetCursorPos(press.x, press.y);
        // Clears the mouse moves that SetCursorPos produced, so only the messages queued below are
        // there when the press is judged.
        Pump();
        for (UINT message : c.queued)
            PostMessageW(window, message, 0, MAKELPARAM(40 + c.moveX, 40));
        SHRGINFO info = {sizeof info, window, {40, 40}, SHRG_RETURNCMD};
        const DWORD start = GetTickCount();
        EXPECT_EQ(c.result, SHRecognizeGesture(&info));
        const DWORD took = GetTickCount() - start;
        // A hold must have waited out the hold time, at least 450 ms; a tap or a cancelled press
        // must return well inside 300 ms.
        if (c.result == GN_CONTEXTMENU)
            EXPECT_GE(took, 450u);
        else
            EXPECT_LT(took, 300u);
        EXPECT_EQ(nullptr, GetCapture());
        MSG left;
        // A queued button-up must have been consumed by the recognizer, not left for the window.
        EXPECT_FALSE(PeekMessageW(&left, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
    }
    // A size one byte short is rejected, and the call reports no gesture.
    SHRGINFO wrong = {sizeof wrong - 1, window, {40, 40}, SHRG_RETURNCMD};
    EXPECT_EQ(0u, SHRecognizeGesture(&wrong));
    DestroyWindow(window);
}

TEST(AppKeyWndAssoc, DesktopKeysReachTheBoundWindowAsTheButtonsCodes) {
    HWND window = MakeWindow();
    // Both of these codes are refused and bind nothing; only the VK_APP3 binding on the next line
    // is required to succeed.
    EXPECT_FALSE(SHSetAppKeyWndAssoc(0xC0, window));
    EXPECT_FALSE(SHSetAppKeyWndAssoc(0xD0, window));
    ASSERT_TRUE(SHSetAppKeyWndAssoc(VK_APP3, window));
    Seen::messages.clear();
    Seen::codes.clear();
    INPUT keys[4] = {};
    // F7 and F8, each pressed and released; odd indexes carry KEYEVENTF_KEYUP.
    const WORD pressed[4] = {VK_F7, VK_F7, VK_F8, VK_F8};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = pressed[i];
        keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
    // Pumps for up to 250 × 10 ms until the five expected messages have arrived.
    for (int i = 0; i < 250 && Seen::messages.size() < 5; ++i) {
        Pump();
        Sleep(10);
    }
    Pump();
    // F7 came as button 3; F8, whose button has no window, came as itself.
    ASSERT_EQ(5u, Seen::messages.size());
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}),
              Seen::messages);
    EXPECT_EQ((std::vector<WPARAM>{VK_APP3, VK_APP3, VK_APP3, VK_F8, VK_F8}), Seen::codes);

    // Released, the button's key is the desktop key again.
    ASSERT_TRUE(SHSetAppKeyWndAssoc(VK_APP3, nullptr));
    Seen::messages.clear();
    Seen::codes.clear();
    // Sends only the first two inputs, F7 down and up; unbound, they come through as F7 with no
    // WM_CHAR.
    SendInput(2, keys, sizeof(INPUT));
    for (int i = 0; i < 250 && Seen::messages.size() < 2; ++i) {
        Pump();
        Sleep(10);
    }
    EXPECT_EQ((std::vector<WPARAM>{VK_F7, VK_F7}), Seen::codes);
    DestroyWindow(window);
}
