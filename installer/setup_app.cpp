/*
 * Runs the installer: common controls are set up, the subclass's MakeWindow supplies the
 * background window object, which this app owns and deletes, and the message loop runs until
 * WM_QUIT.
 */
#include "setup_app.h"

#include <commctrl.h>

#include "setup_window.h"

SetupApp::SetupApp(HINSTANCE instance, const char* commandLine, int showState)
    : instance_(instance), commandLine_(commandLine), showState_(showState) {}

SetupApp::~SetupApp() { delete windowObject_; }

int SetupApp::Run() {
    InitCommonControls();
    windowObject_ = MakeWindow();
    if (!windowObject_) return -1;
    window_ = windowObject_->Create(instance_);
    if (!window_) return -1;
    ShowWindow(window_, showState_);

    MSG message = {};
    // A -1 error from GetMessageA ends the loop too.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
