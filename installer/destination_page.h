// The destination page: shows the install folder and lets the user choose another.
#pragma once

#include "install_description.h"
#include "wizard_page.h"

extern const char kFolderCannotBeMade[];
extern const char kPackageFolderChosen[];

class DestinationPage : public WizardPage {
public:
    // installFolder is the description's 260-byte buffer, changed in place by the chooser.
    DestinationPage(const char* productTitle, char* installFolder);

    // Called when the page opens.
    INT_PTR OnInitDialog(HWND window) override;
    // Called for Browse (and every other command).
    INT_PTR OnCommand(HWND control, WORD command, WORD code) override;
    // Called for Next: a folder that cannot be made, or the package's own folder, is refused
    // with a message that names it; the folder taken is made canonical.
    void OnOK() override;

    char* InstallFolder() { return installFolder_; }
    HINSTANCE Instance() const { return instance_; }

private:
    const char* productTitle_;
    char* installFolder_;
};

// Shows path in a static control, shortened with an ellipsis to fit its width.
void ShowPathInControl(HWND dialog, int control, const char* path);
