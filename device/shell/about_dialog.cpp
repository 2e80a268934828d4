/*
 * Runs the About box on top of DialogBase. The constructor keeps pointers to the version, chip and
 * platform strings, so those strings must outlive the dialog. On start, the box fills the version
 * control, greys the system close command, gives the link an underlined font and fits its width to
 * its text. Tapping the icon shows the build details in a message box, and clicking the link
 * starts the browser.
 */
#include "shell/about_dialog.h"

#include <strsafe.h>

#include "resource.h"

namespace {
const WCHAR kBuildInformationFormat[] = L"Build %04d, Chip: %s, Platform: %s";
const int kBuildInformationChars = 256;
}  // namespace

const WCHAR kBuildInformationCaption[] = L"Additional Information";

AboutDialog::AboutDialog(WORD id, LPCWSTR version, int build, LPCWSTR chip, LPCWSTR platform)
    : DialogBase(id), versionText(version), buildNumber(build), chipName(chip),
      platformName(platform), link(IDC_ABOUT_LINK) {
    // With this cleared, DialogBase skips SHInputDialog and asks the shell to push the input panel
    // down.
    isInputDialog = FALSE;
}

INT_PTR AboutDialog::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The link is handled before the base class, because the base handler returns null for every
    // static except the title.
    if (message == WM_CTLCOLORSTATIC &&
        GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_ABOUT_LINK)
        return reinterpret_cast<INT_PTR>(link.OnCtlColor(reinterpret_cast<HDC>(wParam)));
    return DialogBase::HandleMessage(hwnd, message, wParam, lParam);
}

INT_PTR AboutDialog::OnInitDialog(HWND hwnd, LPARAM param) {
    // The base call comes first because it sets window, which every later step uses.
    INT_PTR result = DialogBase::OnInitDialog(hwnd, param);
    SetDlgItemTextW(window, IDC_ABOUT_VERSION, versionText);
    // The handheld's close command; the Done button ends the About box.
    if (HMENU systemMenu = GetSystemMenu(window, FALSE))
        EnableMenuItem(systemMenu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // The link finds its control through parent, so parent must be set before ControlWindow,
    // LinkFont or FitToText.
    link.parent = window;
    // The control draws with its own font whenever it paints; the underlined copy becomes it.
    if (HWND control = link.ControlWindow())
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(link.LinkFont()), FALSE);
    link.FitToText();
    return result;
}

BOOL AboutDialog::OnCommand(HWND control, WORD id, WORD code) {
    switch (id) {
    case IDC_ABOUT_ICON:
        ShowBuildInformation();
        return TRUE;
    case IDC_ABOUT_LINK:
        if (code == STN_CLICKED) link.Launch();
        return TRUE;
    default:
        return DialogBase::OnCommand(control, id, code);
    }
}

void AboutDialog::ShowBuildInformation() {
    WCHAR text[kBuildInformationChars];
    // The %04d pads the build number to four digits: 37 shows as "Build 0037". StringCchPrintfW
    // cuts text longer than 256 characters but keeps it terminated.
    StringCchPrintfW(text, kBuildInformationChars, kBuildInformationFormat, buildNumber, chipName,
                     platformName);
    MessageBoxW(window, text, kBuildInformationCaption, MB_OK);
}
