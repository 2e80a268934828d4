// Application buttons on the desktop: F5, F6, F7 and F8 stand for the handheld's buttons with
// key codes 0xC1 to 0xC4. A key of a button that has a window bound to it reaches that window as
// the button's key code (WM_KEYDOWN, WM_CHAR, WM_KEYUP); unbound keys pass on unchanged.
#include "pocketpc/aygshell.h"

namespace {
const BYTE kFirstAppKey = 0xC1;
const BYTE kLastAppKey = 0xCF;
const WORD kFirstDesktopKey = VK_F5;
const WORD kDesktopKeys = 4;

HWND boundWindows[kLastAppKey - kFirstAppKey + 1];
HHOOK keyboardHook = nullptr;

// The button a desktop key stands for, or 0.
BYTE AppKeyOf(WPARAM key) {
    if (key < kFirstDesktopKey || key >= kFirstDesktopKey + kDesktopKeys) return 0;
    return static_cast<BYTE>(kFirstAppKey + (key - kFirstDesktopKey));
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM key, LPARAM keyData) {
    const BYTE appKey = code >= 0 ? AppKeyOf(key) : 0;
    HWND bound = appKey ? boundWindows[appKey - kFirstAppKey] : nullptr;
    if (!bound || !IsWindow(bound)) return CallNextHookEx(keyboardHook, code, key, keyData);
    if (code == HC_ACTION) {
        const bool released = (keyData & 0x80000000) != 0;
        if (released) {
            PostMessageW(bound, WM_KEYUP, appKey, keyData);
        } else {
            PostMessageW(bound, WM_KEYDOWN, appKey, keyData);
            PostMessageW(bound, WM_CHAR, appKey, keyData);
        }
    }
    // The desktop key itself goes no further.
    return 1;
}
}  // namespace

BOOL SHSetAppKeyWndAssoc(BYTE key, HWND window) {
    if (key < kFirstAppKey || key > kLastAppKey) return FALSE;
    if (window && !IsWindow(window)) return FALSE;
    boundWindows[key - kFirstAppKey] = window;
    if (window && !keyboardHook)
        keyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
    return TRUE;
}
