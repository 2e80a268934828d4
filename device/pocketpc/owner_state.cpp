#include "pocketpc/owner_state.h"

#include <commctrl.h>

namespace {

LRESULT CALLBACK OwnerProc(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR data) {
    auto popup = reinterpret_cast<HWND>(data);
    switch (message) {
    case WM_ENABLE:
        if (IsWindow(popup)) EnableWindow(popup, static_cast<BOOL>(wParam));
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(owner, OwnerProc, id);
        break;
    }
    return DefSubclassProc(owner, message, wParam, lParam);
}

}  // namespace

void FollowOwnerEnabledState(HWND owner, HWND popup) {
    EnableWindow(popup, IsWindowEnabled(owner));
    SetWindowSubclass(owner, OwnerProc, reinterpret_cast<UINT_PTR>(popup),
                      reinterpret_cast<DWORD_PTR>(popup));
}
