/*
 * Shows the package's message file in the page's text box when the page opens and, when a product
 * title is given, puts that title into the OK button's text. OnInitDialog opens the file, hands
 * the handle to ShowMessageFile and closes it before setting the button. A file that cannot be
 * opened leaves both the text box and the button as they were.
 */
#include "info_page.h"

#include <memory>
#include <new>

#include "resource.h"
#include "text_format.h"

const char kInfoButtonFormat[] = "I have read the above information and would like to &install %s";

namespace {
constexpr int kButtonTextSize = 256;
// The size plus the terminator must fit in one 32-bit read.
constexpr LONGLONG kLargestMessageFile = MAXDWORD - 1;
}  // namespace

InfoPage::InfoPage(const char* messageFile, const char* productTitle)
    : WizardPage(IDD_INFO), messageFile_(messageFile), productTitle_(productTitle) {}

INT_PTR InfoPage::OnInitDialog(HWND window) {
    WizardPage::OnInitDialog(window);
    HANDLE file = CreateFileA(messageFile_, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // The focus still goes to the text box when there is no file to show.
    if (file == INVALID_HANDLE_VALUE) return FocusTextAtTop(IDC_INFO_TEXT);
    ShowMessageFile(file);
    CloseHandle(file);

    if (productTitle_[0] != '\0') {
        char text[kButtonTextSize];
        // A title too long for the button is cut with the text; the buffer holds no more.
        FormatWithTitle(text, sizeof(text), kInfoButtonFormat, productTitle_);
        SetDlgItemTextA(window, IDOK, text);
    }
    return FocusTextAtTop(IDC_INFO_TEXT);
}

void InfoPage::ShowMessageFile(HANDLE file) {
    LARGE_INTEGER size;
    // An empty file, or one too large for length + 1 to fit in a DWORD, leaves the text box as it
    // was.
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > kLargestMessageFile) {
        return;
    }
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
    if (!text) return;
    DWORD read = 0;
    BOOL ok = ReadFile(file, text.get(), length, &read, nullptr);
    // A short read is ended where it stopped, so only the bytes actually read are shown.
    text[read <= length ? read : length] = '\0';
    if (ok) SetDlgItemTextA(window_, IDC_INFO_TEXT, text.get());
}
