#include "install_main_window.h"

#include <memory>

#include "app_manager.h"
#include "desktop_install.h"
#include "install_description.h"
#include "install_journal.h"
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
    // A run that was killed is taken back before anything else.
    if (!RecoverAndReport(window_, nullptr)) return;
    auto description = std::make_unique<InstallDescription>();
    if (!LoadInstallDescription(*description, window_)) return;
    if (!FindAppManager(*description, window_)) return;
    // A default folder too long for a path stays empty: the user chooses one on the
    // destination page, and an empty folder is refused when installing.
    ComposeInstallFolder(*description);
    // An upgrade starts from where the package is installed.
    FindInstalledFolder(*description);
    if (!RunWizard(*description, window_, instance_)) return;

    InstallJournal journal;
    if (!journal.Begin()) {
        MessageBoxA(window_, kJournalNotStarted, nullptr, MB_OK);
        return;
    }
    ComponentRecord* components = description->components;
    const int count = description->componentCount;
    for (int i = 0; i < count; ++i) {
        if (!InstallComponent(components[i], window_, description->installFolder, journal)) {
            journal.RollBack();
            return;
        }
    }
    if (!StartAppManager(window_, description->appManagerPath, components, count)) {
        journal.RollBack();
        return;
    }
    InstallJournal::KillPoint();
    journal.Commit();
}
