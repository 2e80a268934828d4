/*
 * Runs the destination page. Its heading and cancel texts take the product title, the install
 * folder is shown shortened to fit, and Browse hands the page to the folder chooser. Next checks a
 * copy of the folder and writes it back to the description's buffer only when every check passes.
 */
#include "destination_page.h"

#include "desktop_install.h"
#include "folder_chooser.h"
#include "folder_paths.h"
#include "resource.h"
#include "text_format.h"

const char kFolderCannotBeMade[] =
    "Setup cannot make the folder \"%s\". Choose a folder on a drive of this computer whose "
    "name holds none of the characters < > : \" | ? *";
const char kPackageFolderChosen[] =
    "The folder \"%s\" holds the installation package itself. Choose another folder.";

namespace {

constexpr int kPageTextSize = 2048;
constexpr int kMessageSize = kPathSize + 256;
// DrawTextA may make a path that it cannot shorten up to 4 characters longer.
constexpr int kShortenedPathSize = kPathSize + 8;

void FormatControl(HWND dialog, int control, const char* productTitle) {
    // The control's own text serves as the template, so the dialog resource sets the wording and
    // the title is put in when the page opens.
    char templateText[kPageTextSize];
    char text[kPageTextSize];
    GetDlgItemTextA(dialog, control, templateText, kPageTextSize);
    FormatWithTitle(text, kPageTextSize, templateText, productTitle);
    SetDlgItemTextA(dialog, control, text);
}

}  // namespace

void ShowPathInControl(HWND dialog, int control, const char* path) {
    // DT_MODIFYSTRING writes the shortened text back into this buffer, so it is a copy with spare
    // room, zeroed so that the spare bytes are terminators.
    char shortened[kShortenedPathSize] = {};
    lstrcpynA(shortened, path, kPathSize);
    HWND item = GetDlgItem(dialog, control);
    RECT client;
    GetClientRect(item, &client);
    HDC dc = GetDC(item);
    // The control's own font is selected so that the width is measured as the text will be shown.
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, shortened, -1, &client,
              DT_MODIFYSTRING | DT_PATH_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    // The last byte is forced to a terminator, whatever DrawTextA wrote.
    shortened[kShortenedPathSize - 1] = '\0';
    SelectObject(dc, oldFont);
    ReleaseDC(item, dc);
    SetDlgItemTextA(dialog, control, shortened);
}

DestinationPage::DestinationPage(const char* productTitle, char* installFolder)
    : WizardPage(IDD_DESTINATION), productTitle_(productTitle), installFolder_(installFolder) {}

INT_PTR DestinationPage::OnInitDialog(HWND window) {
    INT_PTR result = WizardPage::OnInitDialog(window);
    FormatControl(window, IDC_DESTINATION_HEADING, productTitle_);
    FormatControl(window, IDC_DESTINATION_CANCEL, productTitle_);
    ShowPathInControl(window, IDC_DESTINATION_PATH, installFolder_);
    return result;
}

INT_PTR DestinationPage::OnCommand(HWND control, WORD command, WORD code) {
    if (command == IDC_BROWSE) {
        BrowseForFolder(*this);
        return TRUE;
    }
    return WizardPage::OnCommand(control, command, code);
}

void DestinationPage::OnOK() {
    char folder[kPathSize];
    lstrcpynA(folder, installFolder_, kPathSize);
    char text[kMessageSize];
    if (folder[0] == '\0') {
        MessageBoxA(window_, kNoInstallDirectory, nullptr, MB_OK);
        return;
    }
    // The message names the folder as the user gave it, not the canonical form that may have
    // failed.
    if (!FolderCanBeMade(folder) || !MakeCanonicalFolder(folder)) {
        FormatWithTitle(text, sizeof(text), kFolderCannotBeMade, installFolder_);
        MessageBoxA(window_, text, nullptr, MB_OK);
        return;
    }
    // The current folder is the package's own; the identity test catches it under any spelling.
    if (SameFolder(folder, ".")) {
        FormatWithTitle(text, sizeof(text), kPackageFolderChosen, folder);
        MessageBoxA(window_, text, nullptr, MB_OK);
        return;
    }
    lstrcpynA(installFolder_, folder, kPathSize);
    WizardPage::OnOK();
}
