/*
 * Shows the licence string followed by the disclaimer string as one text in the page's read-only
 * box.
 */
#include "licence_page.h"

#include <cstring>

#include "resource.h"

namespace {
constexpr int kLicenceTextSize = 2048;
}

LicencePage::LicencePage() : WizardPage(IDD_LICENCE) {}

INT_PTR LicencePage::OnInitDialog(HWND window) {
    WizardPage::OnInitDialog(window);
    char text[kLicenceTextSize] = {};
    LoadStringA(instance_, IDS_LICENCE, text, kLicenceTextSize);
    const int used = static_cast<int>(strlen(text));
    // The disclaimer goes right over the licence's terminator, into the room left, so the two read
    // as one text.
    LoadStringA(instance_, IDS_DISCLAIMER, text + used, kLicenceTextSize - used);
    SetDlgItemTextA(window, IDC_LICENCE_TEXT, text);
    return FocusTextAtTop(IDC_LICENCE_TEXT);
}
