// A page of the installer's wizard: Next, Back and Cancel with the exit confirmation.
#pragma once

#include "setup_dialog.h"

class WizardRunner;

class WizardPage : public SetupDialog {
public:
    using SetupDialog::SetupDialog;

    // Runs the page for the runner; gives IDOK, IDCANCEL or IDBACK; 0 or -1 when it cannot be
    // created.
    INT_PTR Run(HINSTANCE instance, HWND owner, WizardRunner* runner);

    // Called when the page opens: takes the place of the page before.
    INT_PTR OnInitDialog(HWND window) override;
    // Called for Next.
    void OnOK() override;
    // Called for Cancel, No, Escape and the close box: asks the exit confirmation.
    void OnCancel() override;
    INT_PTR OnCommand(HWND control, WORD command, WORD code) override;
    // Called for the Back button.
    virtual void OnBack();

protected:
    // Gives a text box the focus at its top, nothing selected (the dialog manager would select
    // all of it); OnInitDialog then returns what this gives.
    INT_PTR FocusTextAtTop(int control);

    WizardRunner* runner_ = nullptr;
};
