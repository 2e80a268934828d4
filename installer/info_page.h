// The Important Information page: the package's message file, shown as it is.
#pragma once

#include "wizard_page.h"

extern const char kInfoButtonFormat[];

class InfoPage : public WizardPage {
public:
    InfoPage(const char* messageFile, const char* productTitle);
    // Called when the page opens: shows the message file.
    INT_PTR OnInitDialog(HWND window) override;

private:
    void ShowMessageFile(HANDLE file);

    const char* messageFile_;
    const char* productTitle_;
};
