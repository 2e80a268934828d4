// The component selection page: one check box and size per component, and the total.
#pragma once

#include "install_description.h"
#include "wizard_page.h"

extern const char kNoComponentSelected[];

class ComponentsPage : public WizardPage {
public:
    ComponentsPage(ComponentRecord* components, int count);

    INT_PTR OnInitDialog(HWND window) override;
    INT_PTR OnCommand(HWND control, WORD command, WORD code) override;
    void OnOK() override;

private:
    void ShowTotal();

    ComponentRecord* components_;
    int count_;
};
