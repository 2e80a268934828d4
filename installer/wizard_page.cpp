/*
 * Gives each wizard page its Next, Back and Cancel handling by passing the page window to the
 * WizardRunner that Run stores. OnInitDialog lets the runner place the page, and Next and Back
 * have the runner save the page before the dialog ends with IDOK or IDBACK.
 */
#include "wizard_page.h"

#include "resource.h"
#include "wizard_runner.h"

INT_PTR WizardPage::Run(HINSTANCE instance, HWND owner, WizardRunner* runner) {
    // Must be set before the dialog runs, since OnInitDialog, OnOK and OnBack all call through
    // runner_.
    runner_ = runner;
    return SetupDialog::Run(instance, owner);
}

INT_PTR WizardPage::OnInitDialog(HWND window) {
    INT_PTR result = SetupDialog::OnInitDialog(window);
    runner_->PlacePage(window);
    return result;
}

void WizardPage::OnOK() {
    runner_->SavePage(window_);
    EndDialog(window_, IDOK);
}

// Cancel, No, Escape and the close box: only a confirmed exit ends the page.
void WizardPage::OnCancel() {
    SetupDialog confirmation(IDD_EXIT_CONFIRM);
    if (confirmation.Run(instance_, window_) == IDCANCEL) EndDialog(window_, IDCANCEL);
}

INT_PTR WizardPage::OnCommand(HWND control, WORD command, WORD code) {
    if (command == IDBACK) {
        OnBack();
        return TRUE;
    }
    return SetupDialog::OnCommand(control, command, code);
}

INT_PTR WizardPage::FocusTextAtTop(int control) {
    HWND text = GetDlgItem(window_, control);
    SetFocus(text);
    // Selecting the empty range 0 to 0 puts the caret at the start, and scrolling to the caret
    // then shows the top of the text.
    SendMessageA(text, EM_SETSEL, 0, 0);
    SendMessageA(text, EM_SCROLLCARET, 0, 0);
    return FALSE;
}

void WizardPage::OnBack() {
    runner_->SavePage(window_);
    EndDialog(window_, IDBACK);
}
