// Dialog objects: a modal dialog from a dialog resource, with the Pocket PC shell's dialog
// conventions (sized to the visible area, Done button, menu bar, bold title line 1481).
#pragma once

#include <windows.h>

#include "pocketpc/aygshell.h"

class DialogBase {
public:
    DialogBase() = default;
    explicit DialogBase(WORD resourceId) : resourceId(resourceId) {}
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Runs the dialog modally; gives the value that ended it.
    INT_PTR DoModal(HINSTANCE instance, HWND parent, LPARAM param);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    virtual INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Called on WM_INITDIALOG; derived dialogs call this first, then fill their controls.
    virtual INT_PTR OnInitDialog(HWND window, LPARAM param);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDestroy();
    // Called for WM_COMMAND; TRUE when handled.
    virtual BOOL OnCommand(HWND control, WORD id, WORD code);
    virtual LRESULT OnNotify(NMHDR* /*header*/) { return 0; }
    virtual void OnActivate(WPARAM wParam, LPARAM lParam);
    virtual void OnHelp();
    // Draws the line under the title control; TRUE when it painted.
    virtual BOOL OnPaint();
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    virtual void OnDrawItem(DRAWITEMSTRUCT* /*item*/) {}
    // Called for commands other than IDOK and IDCANCEL.
    virtual void OnMenuCommand(WORD /*command*/) {}

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    BOOL isModal = TRUE;
    BOOL hasDoneButton = TRUE;
    LPCWSTR helpTopic = nullptr;
    BOOL isInputDialog = TRUE;
    WORD menuBarId = 0;
    SHACTIVATEINFO activation = {};
    DWORD activationFlags = 0;
    HWND menuBar = nullptr;
    HFONT titleFont = nullptr;
    HFONT boldTitleFont = nullptr;
    WORD resourceId = 0;
};
