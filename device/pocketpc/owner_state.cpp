#include "pocketpc/owner_state.h"

#include <commctrl.h>

namespace {

const UINT_PTR kRestackTimer = 0x5450;
const UINT kRestackDelay = 100;  // milliseconds after the owner's last change

// Wine keeps an owned popup above its owner in the window order, but on an X server without a
// window manager it may leave the owner's X window stacked over it once the owner is shown or
// activated; showing the popup anew, once those changes are done, restacks it on screen.
void CALLBACK RestackPopup(HWND popup, UINT, UINT_PTR timer, DWORD) {
    KillTimer(popup, timer);
    if (!IsWindowVisible(popup)) return;
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(popup, nullptr, 0, 0, 0, 0, keep | SWP_NOZORDER | SWP_HIDEWINDOW);
    SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
}

LRESULT CALLBACK OwnerProc(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR data) {
    auto popup = reinterpret_cast<HWND>(data);
    switch (message) {
    case WM_ENABLE:
        if (IsWindow(popup)) EnableWindow(popup, static_cast<BOOL>(wParam));
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_NCACTIVATE:
    case WM_SETFOCUS:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
        if (IsWindowVisible(popup)) SetTimer(popup, kRestackTimer, kRestackDelay, RestackPopup);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(owner, OwnerProc, id);
        break;
    }
    return DefSubclassProc(owner, message, wParam, lParam);
}

}  // namespace

void FollowOwner(HWND owner, HWND popup) {
    EnableWindow(popup, IsWindowEnabled(owner));
    SetWindowSubclass(owner, OwnerProc, reinterpret_cast<UINT_PTR>(popup),
                      reinterpret_cast<DWORD_PTR>(popup));
}
