// The installer program's application: its window is the InstallMainWindow.
#pragma once

#include "setup_app.h"

class InstallApp : public SetupApp {
public:
    using SetupApp::SetupApp;
    SetupWindow* MakeWindow() override;
};
