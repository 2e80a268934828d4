/*
 * Gives a window class the shell's menu bar: OnCreate builds it from the class's menuBarId, and
 * the bar's commands reach OnMenuCommand through OnCommand. Popup menus about to open reach
 * OnInitMenuPopup, and a height change of the bar's rebar child resizes the client area again
 * through OnSize.
 */
#include "shell/menu_bar_window.h"

#include "shell/window_class_info.h"

namespace {
// The rebar child whose height change resizes the window.
const WORD kRebarControlId = 10;
}  // namespace

LRESULT MenuBarWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) {
        // Handled before the base class, which has no case for it and would pass it to
        // DefWindowProcW.
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    }
    return WindowBase::HandleMessage(hwnd, message, wParam, lParam);
}

int MenuBarWindow::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    WindowBase::OnCreate(hwnd, create);
    INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                     ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    // A class without a menu bar resource creates fine without one.
    if (classInfo->menuBarId == 0) return 0;

    SHMENUBARINFO info = {};
    info.cbSize = SHMENUBARINFO_NOCOLOR_SIZE;
    info.hwndParent = window;
    info.nToolBarId = classInfo->menuBarId;
    info.hInstRes = instance;
    // A failed menu bar makes OnCreate fail, and the window closes again.
    if (!SHCreateMenuBar(&info)) return 1;
    menuBar = info.hwndMB;
    OnMenuBarCreated();
    return 0;
}

void MenuBarWindow::OnDestroy() {
    menuBar = nullptr;
    WindowBase::OnDestroy();
}

LRESULT MenuBarWindow::OnCommand(HWND, WORD id, WORD code) {
    // Code 0 comes from a menu item and 1 from an accelerator; notifications from controls are not
    // taken as commands.
    if (code == 0 || code == 1) OnMenuCommand(id);
    return 0;
}

LRESULT MenuBarWindow::OnNotify(NMHDR* header) {
    if (header->code == static_cast<UINT>(RBN_HEIGHTCHANGE) && header->idFrom == kRebarControlId) {
        RECT client;
        GetClientRect(window, &client);
        // The layout is redone at the current client size, as if a WM_SIZE had come.
        OnSize(client.right - client.left, client.bottom - client.top, 0);
    }
    return WindowBase::OnNotify(header);
}
