/*
 * Runs the pages one after another as modal dialogs, moving the index forward on IDOK and back on
 * IDBACK. The page left by Next or Back stops drawing and hands its screen rectangle to the
 * runner. The page that opens next takes that rectangle, and its own showing is done straight
 * away, so all pages appear in one place.
 */
#include "wizard_runner.h"

#include "resource.h"
#include "wizard_page.h"

bool WizardRunner::Run(HINSTANCE instance, HWND owner, int pageCount, WizardPage* const* pages) {
    instance_ = instance;
    owner_ = owner;
    index_ = 0;
    noRectSaved_ = true;
    while (index_ < pageCount) {
        switch (pages[index_]->Run(instance_, owner_, this)) {
        case IDOK:
            ++index_;
            break;
        case IDCANCEL:
            return false;
        case IDBACK:
            // Back on the first page runs the same page again.
            if (index_ > 0) --index_;
            break;
        case 0:
        case -1:
            // The dialog call failed: the page can never be shown, so the wizard ends here.
            return false;
        default:
            break;
        }
    }
    return true;
}

void WizardRunner::SavePage(HWND page) {
    SendMessageA(page, WM_SETREDRAW, FALSE, 0);
    GetWindowRect(page, &savedRect_);
    noRectSaved_ = false;
}

void WizardRunner::PlacePage(HWND page) {
    if (noRectSaved_) return;
    SetWindowPos(page, nullptr, savedRect_.left, savedRect_.top, savedRect_.right - savedRect_.left,
                 savedRect_.bottom - savedRect_.top, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    RECT area = savedRect_;
    // The saved rectangle is in screen coordinates; its two corners are mapped into the owner so
    // the owner repaints the area the page covers.
    MapWindowPoints(nullptr, owner_, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(owner_, &area, FALSE);
    ShowWindow(page, SW_SHOW);
}
