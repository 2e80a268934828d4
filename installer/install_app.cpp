/*
 * Supplies the installer's main window to the shared setup application.
 */
#include "install_app.h"

#include "install_main_window.h"

SetupWindow* InstallApp::MakeWindow() { return new InstallMainWindow(); }
