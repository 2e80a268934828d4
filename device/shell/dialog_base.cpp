/*
 * Drives a dialog resource through a C++ object. DoModal loads the template and sends a start
 * record through DialogBoxIndirectParamW. DialogProc binds the object to the window on
 * WM_INITDIALOG and then hands every message to HandleMessage, which calls the overridable
 * handlers. For modal dialogs, OnInitDialog applies the shell's sizing, Done button, menu bar and
 * input-panel preference. It also swaps in a bold copy of the title font, which OnDestroy puts
 * back and deletes. The activation record filled at start is later passed to the shell, and
 * OnActivate publishes the active dialog for the message loop.
 */
#include "shell/dialog_base.h"

#include "resource.h"
#include "shell/application.h"
#include "shell/frame_window.h"

namespace {
// The title line lies this far below the top of the client area.
const int kTitleLineY = 24;

// Carries the object and the caller's parameter through the single LPARAM of WM_INITDIALOG. It
// lives on DoModal's stack, which lasts for the whole modal run.
struct DialogStart {
    DialogBase* dialog;
    LPARAM param;
};

bool HasTitleControl(HWND window) { return GetDlgItem(window, IDC_DIALOG_TITLE) != nullptr; }
}  // namespace

INT_PTR DialogBase::DoModal(HINSTANCE inst, HWND parent, LPARAM param) {
    instance = inst;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    // A template that cannot be found or loaded makes DoModal return -1 without creating a window.
    if (!loaded) return -1;
    DialogStart start = {this, param};
    return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)),
                                   parent, DialogProc, reinterpret_cast<LPARAM>(&start));
}

INT_PTR CALLBACK DialogBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBase* dialog;
    // Messages that arrive before WM_INITDIALOG find a zero DWLP_USER and get FALSE, the default
    // handling.
    if (message == WM_INITDIALOG) {
        auto* start = reinterpret_cast<DialogStart*>(lParam);
        dialog = start->dialog;
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        // Overrides of OnInitDialog receive the caller's own parameter, not the start record.
        lParam = start->param;
    } else {
        dialog = reinterpret_cast<DialogBase*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    return dialog ? dialog->HandleMessage(hwnd, message, wParam, lParam) : FALSE;
}

INT_PTR DialogBase::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isInputDialog) SHInputDialog(hwnd, message, wParam);
    switch (message) {
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_ACTIVATE:
        OnActivate(wParam, lParam);
        return FALSE;
    case WM_PAINT:
        return OnPaint();
    case WM_CLOSE:
        // A modal dialog ends as Cancel, and a modeless top-level one is destroyed. A child dialog
        // ignores the close.
        if (isModal)
            OnCancel();
        else if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            DestroyWindow(window);
        return TRUE;
    case WM_SETTINGCHANGE:
        // Only input-panel changes are passed on, and only for modal dialogs.
        if (wParam == SPI_SETSIPINFO && isModal)
            SHHandleWMSettingChange(window, wParam, lParam, &activation);
        return TRUE;
    case WM_DRAWITEM:
        OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_HELP:
        OnHelp();
        return TRUE;
    case WM_INITDIALOG:
        return OnInitDialog(hwnd, lParam);
    case WM_COMMAND:
        return OnCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
        return FALSE;
    }
}

INT_PTR DialogBase::OnInitDialog(HWND hwnd, LPARAM) {
    window = hwnd;
    // Modeless dialogs skip the shell's sizing and menu bar.
    if (isModal) {
        SHINITDLGINFO init = {};
        init.dwMask = SHIDIM_FLAGS;
        init.hDlg = window;
        init.dwFlags = SHIDIF_SIZEDLG | (hasDoneButton ? SHIDIF_DONEBUTTON : 0) |
                       (isInputDialog ? 0 : SHIDIF_SIPDOWN);
        SHInitDialog(&init);

        SHMENUBARINFO bar = {};
        bar.cbSize = SHMENUBARINFO_NOCOLOR_SIZE;
        bar.hwndParent = window;
        if (menuBarId) {
            bar.nToolBarId = menuBarId;
            bar.hInstRes = instance;
        } else {
            // Without a menu bar resource, an empty bar is still created.
            bar.dwFlags = SHCMBF_EMPTYBAR;
        }
        if (SHCreateMenuBar(&bar)) menuBar = bar.hwndMB;
    }

    // The record is reset for each new window before WM_ACTIVATE hands it to the shell.
    activation = SHACTIVATEINFO{};
    activation.cbSize = sizeof(activation);
    activationFlags = isInputDialog ? SHA_INPUTDIALOG : 0;
    if (isInputDialog) SHSipPreference(window, SIP_INPUTDIALOG);

    if (HWND title = GetDlgItem(window, IDC_DIALOG_TITLE)) {
        // The original font is kept so OnDestroy can give it back before deleting the bold copy.
        titleFont = reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0));
        if (titleFont) {
            LOGFONTW font;
            if (GetObjectW(titleFont, sizeof(font), &font)) {
                font.lfWeight = FW_BOLD;
                boldTitleFont = CreateFontIndirectW(&font);
                if (boldTitleFont)
                    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(boldTitleFont), FALSE);
            }
        }
    }
    return TRUE;
}

void DialogBase::OnOK() { EndDialog(window, IDOK); }

void DialogBase::OnCancel() { EndDialog(window, IDCANCEL); }

void DialogBase::OnDestroy() {
    if (boldTitleFont) {
        // The title gets its original font back before the bold copy is deleted, so the control
        // never holds a deleted font.
        if (titleFont)
            SendDlgItemMessageW(window, IDC_DIALOG_TITLE, WM_SETFONT,
                                reinterpret_cast<WPARAM>(titleFont), FALSE);
        DeleteObject(boldTitleFont);
        boldTitleFont = nullptr;
        titleFont = nullptr;
    }
    window = nullptr;
}

BOOL DialogBase::OnCommand(HWND, WORD id, WORD code) {
    if (id == IDOK) {
        if (isModal) OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        if (isModal)
            OnCancel();
        else if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            DestroyWindow(window);
        return TRUE;
    }
    // Code 0 is both a menu command and BN_CLICKED, and 1 is an accelerator. Button clicks other
    // than OK and Cancel therefore also reach OnMenuCommand. All other notifications return FALSE.
    if (code == 0 || code == 1) {
        OnMenuCommand(id);
        return TRUE;
    }
    return FALSE;
}

void DialogBase::OnActivate(WPARAM wParam, LPARAM lParam) {
    if (isModal) SHHandleWMActivate(window, wParam, lParam, &activation, activationFlags);
    // The message loop passes keys to this window through IsDialogMessageW. Deactivation clears
    // it.
    ActiveDialog = LOWORD(wParam) != WA_INACTIVE ? window : nullptr;
}

void DialogBase::OnHelp() {
    if (helpTopic) StartHelpViewer(helpTopic);
}

BOOL DialogBase::OnPaint() {
    // Without a title control nothing is painted, and FALSE leaves painting to the default dialog
    // handling.
    if (!HasTitleControl(window)) return FALSE;
    RECT client;
    GetClientRect(window, &client);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    POINT line[2] = {{client.left, kTitleLineY}, {client.right, kTitleLineY}};
    Polyline(dc, line, 2);
    EndPaint(window, &paint);
    return TRUE;
}

HBRUSH DialogBase::OnCtlColorStatic(HDC dc, HWND control) {
    // Null for other statics keeps the default colouring.
    if (GetDlgCtrlID(control) != IDC_DIALOG_TITLE) return nullptr;
    SetTextColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
    return GetSysColorBrush(COLOR_WINDOW);
}
