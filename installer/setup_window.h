// Base of the installer's full-screen background window.
#pragma once

#include <windows.h>

// Posted by the window to itself during creation; runs OnStart.
constexpr UINT WM_SETUP_START = WM_USER + 1;

extern const char kSetupClassName[];
extern const char kSetupWindowTitle[];

class SetupWindow {
public:
    SetupWindow(WORD iconId, UINT textId);
    virtual ~SetupWindow();

    // Registers the class when needed and creates the window; none when creation fails.
    HWND Create(HINSTANCE instance);

    HWND Window() const { return window_; }
    const char* Text() const { return text_; }

    // Called by the shared window procedure for every message once the object is bound.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Called while the window is created; non-zero closes it again.
    virtual LRESULT OnCreate(HWND window, const CREATESTRUCTA* creation);
    // Called when the window is destroyed: ends the message loop.
    virtual void OnDestroy();
    // Called to paint the gradient and the text.
    virtual void OnPaint();
    // Registers the window class once per process; false (after a beep) when that fails.
    virtual bool RegisterWindowClass(HINSTANCE instance);
    // Called from the start message; the window destroys itself when it returns.
    virtual void OnStart() = 0;

protected:
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    const char* className_ = kSetupClassName;
    const char* title_ = kSetupWindowTitle;
    WORD iconId_;
    UINT textId_;
    char text_[256] = {};

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
