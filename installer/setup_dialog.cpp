/*
 * Ties each modal dialog to its SetupDialog object: Run passes the object's address as the
 * creation parameter, the shared procedure keeps it in the DWLP_USER slot from WM_INITDIALOG on,
 * and HandleMessage turns messages into virtual handlers.
 */
#include "setup_dialog.h"

#ifndef _WIN64
static_assert(DWLP_USER == 8, "the 32-bit dialog keeps its object at DWL_USER, 8");
#endif

INT_PTR SetupDialog::Run(HINSTANCE instance, HWND owner) {
    instance_ = instance;
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(resourceId_), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK SetupDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SetupDialog* object;
    if (message == WM_INITDIALOG) {
        object = reinterpret_cast<SetupDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
    } else {
        object = reinterpret_cast<SetupDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    // Messages sent before WM_INITDIALOG find the slot empty and are left to the dialog manager.
    if (!object) return FALSE;
    return object->HandleMessage(window, message, wParam, lParam);
}

INT_PTR SetupDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(window);
    case WM_COMMAND:
        // For WM_COMMAND, lParam is the control's handle, the low word of wParam the command id
        // and the high word the notification code.
        return OnCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_CLOSE:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR SetupDialog::OnInitDialog(HWND window) {
    // OnOK and OnCancel end the dialog through this saved handle, so an overriding OnInitDialog
    // must call this first.
    window_ = window;
    return TRUE;
}

void SetupDialog::OnOK() { EndDialog(window_, IDOK); }

void SetupDialog::OnCancel() { EndDialog(window_, IDCANCEL); }

void SetupDialog::OnDestroy() {}

INT_PTR SetupDialog::OnCommand(HWND, WORD command, WORD) {
    switch (command) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR SetupDialog::OnNotify(const NMHDR*) { return FALSE; }
