#include "install_main_window.h"

#include <memory>

#include "app_manager.h"
#include "install_description.h"
#include "resource.h"
#include "setup_wizard.h"

InstallMainWindow::InstallMainWindow() : SetupWindow(IDI_SETUP, 0) {}

LRESULT InstallMainWindow::OnCreate(HWND window, const CREATESTRUCTA* creation) {
    LRESULT result = SetupWindow::OnCreate(window, creation);
    GetPrivateProfileStringA(kInstallerSection, "WindowTitle", "", text_, sizeof(text_),
                             kInstallIniPath);
    text_[sizeof(text_) - 1] = '\0';
    return result;
}

void InstallMainWindow::RunInstallation() {
    // The description is large; it lives on the heap for the run.
    auto description = std::make_unique<InstallDescription>();
    if (!LoadInstallDescription(*description, window_)) return;
    if (!FindAppManager(*description, window_)) return;
    // A default folder too long for a path stays empty: the user chooses one on the
    // destination page, and an empty folder is refused when installing.
    ComposeInstallFolder(*description);
    RunWizard(*description, window_, instance_);
}
