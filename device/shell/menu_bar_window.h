// A window with the Pocket PC menu bar of its class; menu and accelerator commands reach
// OnMenuCommand.
#pragma once

#include "shell/window_base.h"

class MenuBarWindow : public WindowBase {
public:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    void OnDestroy() override;
    LRESULT OnCommand(HWND control, WORD id, WORD code) override;
    LRESULT OnNotify(NMHDR* header) override;

    // Called once, right after the menu bar was created.
    virtual void OnMenuBarCreated() {}
    // Called for a menu item, menu-bar button or accelerator.
    virtual void OnMenuCommand(WORD /*command*/) {}
    // Called before a popup menu opens.
    virtual void OnInitMenuPopup(HMENU /*menu*/) {}

    HWND menuBar = nullptr;
};
