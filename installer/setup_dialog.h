// Base of every dialog of the installer: one dialog procedure, virtual handlers.
#pragma once

#include <windows.h>

class SetupDialog {
public:
    explicit SetupDialog(WORD resourceId) : resourceId_(resourceId) {}
    virtual ~SetupDialog() = default;

    // Runs the dialog modally; gives its end value, or what DialogBoxParamA gives on failure
    // (0 for a bad owner, -1 otherwise).
    INT_PTR Run(HINSTANCE instance, HWND owner);

    HWND Window() const { return window_; }
    WORD ResourceId() const { return resourceId_; }

    // Called by the shared dialog procedure for every message once the object is bound.
    virtual INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Called when the dialog opens.
    virtual INT_PTR OnInitDialog(HWND window);
    // Called for IDOK: ends the dialog with IDOK.
    virtual void OnOK();
    // Called for IDCANCEL, Escape and the close box: ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // Called when the dialog window is destroyed.
    virtual void OnDestroy();
    // Called for WM_COMMAND; TRUE when the command was handled.
    virtual INT_PTR OnCommand(HWND control, WORD command, WORD code);
    // Called for WM_NOTIFY.
    virtual INT_PTR OnNotify(const NMHDR* header);

protected:
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    WORD resourceId_;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
