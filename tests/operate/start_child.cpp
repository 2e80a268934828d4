// Tallomat as it starts, ending as soon as its panel has been painted once.
#include "shell/application.h"

namespace {
class FirstPaintApplication : public Application {
public:
    using Application::Application;
    // Paints the frame and its panes now, then ends the program.
    int OnMainWindowShown() override {
        RedrawWindow(mainWindowHandle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        return 1;
    }
};
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
    FirstPaintApplication application(instance, commandLine, showCommand);
    return application.Run();
}
