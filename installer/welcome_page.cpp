/*
 * Fills the welcome page's text from the template held in its own text control, with the product
 * title put in by FormatWithTitle, after the base class has set the page up.
 */
#include "welcome_page.h"

#include "resource.h"
#include "text_format.h"

namespace {
constexpr int kPageTextSize = 2048;
}

WelcomePage::WelcomePage(const char* productTitle)
    : WizardPage(IDD_WELCOME), productTitle_(productTitle) {}

INT_PTR WelcomePage::OnInitDialog(HWND window) {
    INT_PTR result = WizardPage::OnInitDialog(window);
    char templateText[kPageTextSize];
    char text[kPageTextSize];
    GetDlgItemTextA(window, IDC_WELCOME_TEXT, templateText, kPageTextSize);
    FormatWithTitle(text, kPageTextSize, templateText, productTitle_);
    SetDlgItemTextA(window, IDC_WELCOME_TEXT, text);
    return result;
}
