// Window objects: every message of a framework window reaches a virtual handler of its object.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "pocketpc/aygshell.h"

class WindowClassInfo;

// A child control drawn or notified through its parent's object.
class ChildControl {
public:
    virtual ~ChildControl() = default;
    virtual LRESULT Notify(NMHDR* header) = 0;
    virtual LRESULT Draw(DRAWITEMSTRUCT* item) = 0;
};

// Activation record that every framework window shares for the shell's activation handling.
extern SHACTIVATEINFO SharedActivation;

class WindowBase {
public:
    WindowBase() = default;
    virtual ~WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Unpacks a message and calls its handler; derived classes add messages and fall back here.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Called on WM_CREATE; non-zero means failure, and the window then closes itself.
    virtual int OnCreate(HWND window, CREATESTRUCTW* create);
    virtual void OnClose();
    virtual void OnDestroy() {}
    virtual void OnSize(int /*width*/, int /*height*/, WPARAM /*sizeType*/) {}
    virtual LRESULT OnCommand(HWND /*control*/, WORD /*id*/, WORD /*code*/) { return 0; }
    virtual LRESULT OnPaint();
    // Called after the system handled WM_ACTIVATE; state is WA_INACTIVE, WA_ACTIVE or
    // WA_CLICKACTIVE.
    virtual void OnActivate(HWND /*other*/, WORD /*state*/) {}
    virtual void OnTimer(UINT_PTR /*timer*/) {}
    virtual void OnLButtonDown(int /*x*/, int /*y*/, UINT /*keys*/) {}
    virtual void OnMouseMove(int /*x*/, int /*y*/, UINT /*keys*/) {}
    virtual void OnLButtonUp(int /*x*/, int /*y*/, UINT /*keys*/) {}
    virtual void OnKeyDown(WPARAM /*key*/, LPARAM /*keyData*/) {}
    virtual void OnChar(WPARAM /*character*/, LPARAM /*keyData*/) {}
    virtual void OnKillFocus(HWND /*gaining*/) {}
    virtual void OnSetFocus(HWND /*losing*/) {}
    // The object of a child control, for its notifications and drawing; none by default.
    virtual ChildControl* FindChild(HWND /*child*/, WORD /*id*/) { return nullptr; }
    virtual LRESULT OnNotify(NMHDR* header);
    virtual LRESULT OnDrawItem(DRAWITEMSTRUCT* item);

    WindowClassInfo* classInfo = nullptr;
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
};
