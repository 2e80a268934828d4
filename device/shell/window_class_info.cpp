/*
 * Ties each Win32 window to a C++ object. The class info registers the class on first use, and
 * CreateWindowExW runs the shared window procedure. On WM_CREATE, DispatchToObject makes the
 * object, keeps its pointer in the window's one extra slot and routes every later message to it.
 * Create then reads that slot back to hand the caller the object.
 */
#include "shell/window_class_info.h"

#include "shell/window_base.h"

WindowClassInfo::WindowClassInfo(LPCWSTR name, WNDPROC windowProc)
    : windowClass{}, className(name) {
    windowClass.lpfnWndProc = windowProc;
    // One pointer-sized slot at offset 0 holds the window's object; DispatchToObject writes it and
    // Create reads it.
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.lpszClassName = name;
}

BOOL WindowClassInfo::Register(HINSTANCE instance) {
    if (registered) return TRUE;
    windowClass.hInstance = instance;
    // A stylus needs no pointer, but a mouse over the window does.
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A failed registration leaves registered FALSE, so the next Register or Create tries again.
    if (!RegisterClassW(&windowClass)) {
        MessageBeep(0);
        return FALSE;
    }
    registered = TRUE;
    return TRUE;
}

WindowBase* WindowClassInfo::Create(DWORD exStyle, LPCWSTR title, DWORD style, int x, int y,
                                    int width, int height, HWND parent, HMENU menu,
                                    HINSTANCE instance, void* param) {
    Register(instance);
    HWND window = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, param);
    if (!window) return nullptr;
    auto* object = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, 0));
    // The slot is still 0 when CreateObject gave no object, so the window is destroyed rather than
    // returned without one.
    if (!object) {
        DestroyWindow(window);
        return nullptr;
    }
    if (smallIconId) {
        auto icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(smallIconId), IMAGE_ICON, 16, 16, 0));
        windowClass.hIcon = icon;
        if (icon) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    return object;
}

LRESULT DispatchToObject(WindowClassInfo* classInfo, HWND window, UINT message, WPARAM wParam,
                         LPARAM lParam) {
    WindowBase* object;
    if (message == WM_CREATE) {
        object = classInfo->CreateObject();
        if (object) {
            object->classInfo = classInfo;
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(object));
        } else {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    } else {
        object = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, 0));
    }

    // Messages that arrive before WM_CREATE, or after WM_DESTROY has cleared the slot, find no
    // object and go to DefWindowProcW.
    LRESULT result = object ? object->HandleMessage(window, message, wParam, lParam)
                            : DefWindowProcW(window, message, wParam, lParam);

    // The object is deleted only after its own WM_DESTROY handler has run. The slot is zeroed so
    // that no later message reaches the freed object.
    if (message == WM_DESTROY && object) {
        delete object;
        SetWindowLongPtrW(window, 0, 0);
    }
    return result;
}
