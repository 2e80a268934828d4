// The installer's background window: the gradient with the package's window title, and the
// installation run that it starts.
#pragma once

#include "setup_window.h"

class InstallMainWindow : public SetupWindow {
public:
    InstallMainWindow();

    LRESULT OnCreate(HWND window, const CREATESTRUCTA* creation) override;
    void OnStart() override { RunInstallation(); }

    // Takes back a run that was killed, loads the install description, runs the wizard,
    // installs the selected components and hands them to the Application Manager; takes the
    // desktop installation back from its journal on a failure.
    void RunInstallation();
};
