// The installer's application object: makes the background window and runs the message loop.
#pragma once

#include <windows.h>

class SetupWindow;

class SetupApp {
public:
    SetupApp(HINSTANCE instance, const char* commandLine, int showState);
    virtual ~SetupApp();

    // Gives WM_QUIT's wParam, or -1 when the window object or the window cannot be made.
    int Run();

    virtual SetupWindow* MakeWindow() = 0;

protected:
    HINSTANCE instance_;
    const char* commandLine_;
    int showState_;
    SetupWindow* windowObject_ = nullptr;
    HWND window_ = nullptr;
};
