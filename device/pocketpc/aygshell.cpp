// The shell's dialog, activation and input-panel calls on the desktop. The desktop has no soft
// input panel: the visible desktop is the work area, and input-panel requests succeed with
// nothing to do.
#include "pocketpc/aygshell.h"

#include "pocketpc/owner_state.h"

namespace {
// Size and place of the Done button over the right end of a dialog's title bar.
const int kDoneButtonWidth = 36;
const int kDoneButtonMargin = 2;

void PlaceDoneButton(HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    int height = GetSystemMetrics(SM_CYCAPTION) - 2 * kDoneButtonMargin;
    HWND done = CreateWindowExW(
        WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"BUTTON", L"ok", WS_POPUP | WS_VISIBLE | BS_PUSHBUTTON,
        frame.right - kDoneButtonWidth - kDoneButtonMargin - 1, frame.top + kDoneButtonMargin + 1,
        kDoneButtonWidth, height, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!done) return;
    // An owned button notifies its owner; IDOK makes it end the dialog like the handheld's ok.
    SetWindowLongPtrW(done, GWLP_ID, IDOK);
    SendMessageW(done, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    FollowOwner(dialog, done);
}
}  // namespace

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) return FALSE;
    if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        int bar = (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) ? 0 : MENU_BAR_HEIGHT;
        MoveWindow(info->hDlg, work.left, work.top, work.right - work.left,
                   work.bottom - work.top - bar, FALSE);
    }
    if (info->dwFlags & SHIDIF_DONEBUTTON) PlaceDoneButton(info->hDlg);
    return TRUE;
}

BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info || info->cbSize != sizeof(SHACTIVATEINFO)) return FALSE;
    info->fActive = LOWORD(wParam) != WA_INACTIVE;
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* info) {
    return info && info->cbSize == sizeof(SHACTIVATEINFO);
}

BOOL SHSipPreference(HWND window, SIPSTATE) { return IsWindow(window); }

BOOL SHSipInfo(UINT action, UINT, void* data, UINT) {
    auto* info = static_cast<SIPINFO*>(data);
    if (action != SPI_GETSIPINFO || !info || info->cbSize != sizeof(SIPINFO)) return FALSE;
    info->fdwFlags = 0;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info->rcVisibleDesktop, 0);
    SetRectEmpty(&info->rcSipRect);
    return TRUE;
}

BOOL SHInputDialog(HWND, UINT, WPARAM) { return TRUE; }

BOOL SetForegroundWithPopups(HWND window) { return SetForegroundWindow(window); }
