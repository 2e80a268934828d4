// The shell's dialog, activation and input-panel calls on the desktop. The desktop has no soft
// input panel: the visible desktop is the work area, and input-panel requests succeed with
// nothing to do.
#include "pocketpc/aygshell.h"

#include "pocketpc/done_button.h"
#include "pocketpc/message_box.h"

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) return FALSE;
    FitMessageBoxes();
    if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // SIZEDLGFULLSCREEN wins if both flags are set. SIZEDLG leaves MENU_BAR_HEIGHT free: a
        // work area of 240 by 320 gives a 240 by 294 dialog.
        int bar = (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) ? 0 : MENU_BAR_HEIGHT;
        MoveWindow(info->hDlg, work.left, work.top, work.right - work.left,
                   work.bottom - work.top - bar, FALSE);
    }
    if (info->dwFlags & SHIDIF_DONEBUTTON) AddDoneButton(info->hDlg);
    return TRUE;
}

BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info || info->cbSize != sizeof(SHACTIVATEINFO)) return FALSE;
    // Only fActive is updated; WA_ACTIVE and WA_CLICKACTIVE both count as active.
    info->fActive = LOWORD(wParam) != WA_INACTIVE;
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* info) {
    // With no input panel there is nothing to adjust; the result only checks the record's size.
    return info && info->cbSize == sizeof(SHACTIVATEINFO);
}

BOOL SHSipPreference(HWND window, SIPSTATE) { return IsWindow(window); }

BOOL SHSipInfo(UINT action, UINT, void* data, UINT) {
    auto* info = static_cast<SIPINFO*>(data);
    // Only a get request with a correctly sized record is answered. Cleared flags and an empty
    // panel rectangle describe a hidden panel over the whole work area. The other fields are left
    // as they are.
    if (action != SPI_GETSIPINFO || !info || info->cbSize != sizeof(SIPINFO)) return FALSE;
    info->fdwFlags = 0;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info->rcVisibleDesktop, 0);
    SetRectEmpty(&info->rcSipRect);
    return TRUE;
}

// Succeeds without doing anything.
BOOL SHInputDialog(HWND, UINT, WPARAM) { return TRUE; }

BOOL SetForegroundWithPopups(HWND window) { return SetForegroundWindow(window); }
