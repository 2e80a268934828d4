// Entry point of Tallomat.
#include "shell/application.h"

// The whole run lives in the Application object made here.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
    Application application(instance, commandLine, showCommand);
    return application.Run();
}
