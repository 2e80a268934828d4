// Shows a list of wizard pages in turn and keeps them at one place on the screen.
#pragma once

#include <windows.h>

class WizardPage;

class WizardRunner {
public:
    // True when the user went past the last page, false when the wizard was cancelled.
    bool Run(HINSTANCE instance, HWND owner, int pageCount, WizardPage* const* pages);

    // Called when a page opens: takes over the place and size of the page before it.
    void PlacePage(HWND page);
    // Called when a page is left by Next or Back.
    void SavePage(HWND page);

private:
    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    int index_ = 0;
    bool noRectSaved_ = true;
    RECT savedRect_ = {};
};
