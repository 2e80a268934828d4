// The licence agreement page: string resources 1 and 2 in one read-only box.
#pragma once

#include "wizard_page.h"

class LicencePage : public WizardPage {
public:
    LicencePage();
    INT_PTR OnInitDialog(HWND window) override;
};
