/*
 * Turns raw window messages into calls of virtual handlers on the window's object, with unpacked
 * arguments, so derived windows override only what they need. One shell activation record is
 * shared by every framework window and is reset each time one is created. Notifications and owner
 * drawing are handed to a child control's object, found through FindChild.
 */
#include "shell/window_base.h"

SHACTIVATEINFO SharedActivation;

LRESULT WindowBase::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Mouse coordinates are the two unsigned halves of lParam.
    const int x = LOWORD(lParam);
    const int y = HIWORD(lParam);
    switch (message) {
    case WM_CREATE: {
        // Reset for every window created, so the shell starts each one with fresh activation
        // state.
        SharedActivation = SHACTIVATEINFO{};
        SharedActivation.cbSize = sizeof(SHACTIVATEINFO);
        int result = OnCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
        // A failed create closes the window through the normal close path, not by destroying it
        // here.
        if (result != 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return result;
    }
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam), wParam);
        return 0;
    case WM_ACTIVATE: {
        // The shell sees the activation first, then the system's default handling runs, and only
        // then the object's OnActivate.
        SHHandleWMActivate(hwnd, wParam, lParam, &SharedActivation, 0);
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        OnActivate(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return result;
    }
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_PAINT:
        return OnPaint();
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SETTINGCHANGE:
        // Only changes of the input panel are passed to the shell; other setting changes are
        // ignored.
        if (wParam == SPI_SETSIPINFO)
            SHHandleWMSettingChange(hwnd, wParam, lParam, &SharedActivation);
        return 0;
    case WM_DRAWITEM:
        return OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_KEYDOWN:
        OnKeyDown(wParam, lParam);
        return 0;
    case WM_CHAR:
        OnChar(wParam, lParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(x, y, LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(x, y, LOWORD(wParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(x, y, LOWORD(wParam));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int WindowBase::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    window = hwnd;
    instance = create->hInstance;
    return 0;
}

void WindowBase::OnClose() { DestroyWindow(window); }

LRESULT WindowBase::OnPaint() { return DefWindowProcW(window, WM_PAINT, 0, 0); }

LRESULT WindowBase::OnNotify(NMHDR* header) {
    // Only the low word of the id is matched; with no child object found, 0 is returned.
    ChildControl* child = FindChild(header->hwndFrom, LOWORD(header->idFrom));
    return child ? child->Notify(header) : 0;
}

LRESULT WindowBase::OnDrawItem(DRAWITEMSTRUCT* item) {
    // Drawing is handed to the child control object in the same way, and with no child object
    // found, 0 is returned.
    ChildControl* child = FindChild(item->hwndItem, LOWORD(item->CtlID));
    return child ? child->Draw(item) : 0;
}
