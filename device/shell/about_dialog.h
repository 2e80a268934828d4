// The About box: product name, version, application icon (a tap shows the build information),
// the maker's notice and the maker's web address as a link.
#pragma once

#include <windows.h>

#include "shell/dialog_base.h"
#include "shell/link_control.h"

class AboutDialog : public DialogBase {
public:
    AboutDialog(WORD resourceId, LPCWSTR versionText, int buildNumber, LPCWSTR chipName,
                LPCWSTR platformName);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(HWND window, LPARAM param) override;
    BOOL OnCommand(HWND control, WORD id, WORD code) override;

    // Shows "Build ..., Chip: ..., Platform: ..." in a message box owned by the dialog.
    void ShowBuildInformation();

    LPCWSTR versionText;
    int buildNumber;
    LPCWSTR chipName;
    LPCWSTR platformName;
    LinkControl link;
};

// The message box of the build information.
extern const WCHAR kBuildInformationCaption[];
