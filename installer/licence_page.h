// The licence agreement page: string resources 1 and 2 in one read-only box.
#pragma once

#include "wizard_page.h"

class LicencePage : public WizardPage {
public:
    LicencePage();
    // Called when the page opens: shows the licence and the disclaimer.
    INT_PTR OnInitDialog(HWND window) override;
};
