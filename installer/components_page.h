// The component selection page: one check box and size per component, and the total.
#pragma once

#include "install_description.h"
#include "wizard_page.h"

extern const char kNoComponentSelected[];

class ComponentsPage : public WizardPage {
public:
    ComponentsPage(ComponentRecord* components, int count);

    // Called when the page opens: every component listed and checked again.
    INT_PTR OnInitDialog(HWND window) override;
    // Called for a check box click (and every other command).
    INT_PTR OnCommand(HWND control, WORD command, WORD code) override;
    // Called for Next: refused while no component is checked.
    void OnOK() override;

private:
    void ShowTotal();

    ComponentRecord* components_;
    int count_;
};
