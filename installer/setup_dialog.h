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

    virtual INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR OnInitDialog(HWND window);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDestroy();
    virtual INT_PTR OnCommand(HWND control, WORD command, WORD code);
    virtual INT_PTR OnNotify(const NMHDR* header);

protected:
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    WORD resourceId_;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
