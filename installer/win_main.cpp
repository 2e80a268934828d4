// Entry point of setup.exe.
#include <windows.h>

#include "install_app.h"

// The app is created on the heap, run once and deleted; the result of its Run becomes the process
// exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showState) {
    InstallApp* app = new InstallApp(instance, commandLine, showState);
    int result = app->Run();
    delete app;
    return result;
}
