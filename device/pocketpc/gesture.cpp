// Tap-and-hold on the desktop: the mouse stands in for the stylus. The press is a hold when the
// button stays down near the press point for the hold time; anything else ends it as a tap.
#include "pocketpc/aygshell.h"

namespace {
// The handheld's hold time; the long delay doubles it.
const DWORD kHoldTime = 500;

bool NearPressPoint(const SHRGINFO& info, LPARAM where) {
    const int x = static_cast<short>(LOWORD(where));
    const int y = static_cast<short>(HIWORD(where));
    return abs(x - info.ptDown.x) <= GetSystemMetrics(SM_CXDRAG) &&
           abs(y - info.ptDown.y) <= GetSystemMetrics(SM_CYDRAG);
}

// Takes the mouse messages that arrived; true when one of them ends the gesture as a tap.
bool TapEnded(const SHRGINFO& info) {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        if (message.message == WM_LBUTTONUP) return true;
        if (message.message == WM_MOUSEMOVE) {
            POINT at = {static_cast<short>(LOWORD(message.lParam)),
                        static_cast<short>(HIWORD(message.lParam))};
            MapWindowPoints(message.hwnd, info.hwndClient, &at, 1);
            if (!NearPressPoint(info, MAKELPARAM(at.x, at.y))) return true;
        }
    }
    return false;
}
}  // namespace

DWORD SHRecognizeGesture(SHRGINFO* info) {
    if (!info || info->cbSize != sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) return 0;
    const DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? 2 * kHoldTime : kHoldTime;
    const DWORD start = GetTickCount();
    // A release already queued ends the tap before the capture, whose release costs a round of
    // synthesised mouse input.
    if (TapEnded(*info)) return 0;
    SetCapture(info->hwndClient);
    DWORD result = 0;
    for (;;) {
        if (TapEnded(*info) || GetCapture() != info->hwndClient) break;
        const DWORD waited = GetTickCount() - start;
        if (waited >= hold) {
            result = GN_CONTEXTMENU;
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, hold - waited, QS_MOUSE | QS_POSTMESSAGE);
    }
    if (GetCapture() == info->hwndClient) ReleaseCapture();
    // Only the returned result is offered: the parent is not notified.
    return result;
}
