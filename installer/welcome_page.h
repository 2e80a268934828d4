// The wizard's first page: welcome text with the product title.
#pragma once

#include "wizard_page.h"

class WelcomePage : public WizardPage {
public:
    explicit WelcomePage(const char* productTitle);
    // Called when the page opens: fills the welcome text with the product title.
    INT_PTR OnInitDialog(HWND window) override;

private:
    const char* productTitle_;
};
