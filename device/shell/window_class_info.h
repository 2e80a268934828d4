// Window-class objects: one global object per window class registers the class, creates its
// windows and makes the window objects that handle their messages.
#pragma once

#include <windows.h>

class WindowBase;

class WindowClassInfo {
public:
    WindowClassInfo(LPCWSTR className, WNDPROC windowProc);
    virtual ~WindowClassInfo() = default;
    WindowClassInfo(const WindowClassInfo&) = delete;
    WindowClassInfo& operator=(const WindowClassInfo&) = delete;

    // Registers the class if needed and creates a window; gives its object, or null.
    virtual WindowBase* Create(DWORD exStyle, LPCWSTR title, DWORD style, int x, int y, int width,
                               int height, HWND parent, HMENU menu, HINSTANCE instance,
                               void* param);
    // Makes the object of a new window of this class.
    virtual WindowBase* CreateObject() = 0;
    virtual BOOL Register(HINSTANCE instance);

    WNDCLASSW windowClass;
    LPCWSTR className;
    BOOL registered = FALSE;
    WORD smallIconId = 0;
    WORD menuBarId = 0;
};

// The body of every class's window procedure: finds or makes the window's object and hands it
// the message; deletes the object after WM_DESTROY.
LRESULT DispatchToObject(WindowClassInfo* classInfo, HWND window, UINT message, WPARAM wParam,
                         LPARAM lParam);

// The static window procedure of the class whose global object is Object.
template <auto& Object>
LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToObject(&Object, window, message, wParam, lParam);
}
