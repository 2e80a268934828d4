#include "folder_chooser.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cstddef>
#include <cstring>

#include "destination_page.h"
#include "install_description.h"
#include "resource.h"

namespace {

// The request as the old-style dialog knows it, without the later extension fields.
constexpr DWORD kRequestSize =
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
#ifndef _WIN64
static_assert(kRequestSize == 76, "the 32-bit request block is 76 bytes");
#endif

const char kPresetFileName[] = "program.exe";

bool IsExistingFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The install folder, or its deepest parent that exists; empty when none does.
void FindStartingFolder(const char* installFolder, char (&folder)[kPathSize]) {
    lstrcpynA(folder, installFolder, kPathSize);
    while (folder[0] != '\0' && !IsExistingFolder(folder)) {
        if (char* lastSlash = strrchr(folder, '\\')) {
            *lastSlash = '\0';
        } else {
            folder[0] = '\0';
        }
    }
}

}  // namespace

void BrowseForFolder(DestinationPage& page) {
    char startingFolder[kPathSize];
    FindStartingFolder(page.InstallFolder(), startingFolder);
    char fileName[kPathSize];
    lstrcpynA(fileName, kPresetFileName, kPathSize);

    // The chooser works on a copy: an OK that the system turns down must not change the folder
    // when the user then cancels.
    char chosenFolder[kPathSize];
    lstrcpynA(chosenFolder, page.InstallFolder(), kPathSize);

    char title[kPathSize];
    LoadStringA(page.Instance(), IDS_CHOOSER_TITLE, title, sizeof(title));

    OPENFILENAMEA request = {};
    request.lStructSize = kRequestSize;
    request.hwndOwner = page.Window();
    request.hInstance = page.Instance();
    request.lpstrFile = fileName;
    request.nMaxFile = kPathSize;
    request.lpstrInitialDir = startingFolder;
    request.lpstrTitle = title;
    request.Flags =
        OFN_LONGNAMES | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    request.lCustData = reinterpret_cast<LPARAM>(chosenFolder);
    request.lpfnHook = BrowseHook;
    request.lpTemplateName = MAKEINTRESOURCEA(IDD_CHOOSE_DIRECTORY);

    // The old-style dialog may move the current folder while the user browses, although asked
    // not to; the package files are named relative to it, so it is put back.
    char currentFolder[kPathSize];
    DWORD currentLength = GetCurrentDirectoryA(kPathSize, currentFolder);
    BOOL chosen = GetSaveFileNameA(&request);
    if (currentLength > 0 && currentLength < static_cast<DWORD>(kPathSize)) {
        SetCurrentDirectoryA(currentFolder);
    }
    if (!chosen) return;
    lstrcpynA(page.InstallFolder(), chosenFolder, kPathSize);
    ShowPathInControl(page.Window(), IDC_DESTINATION_PATH, page.InstallFolder());
}

UINT_PTR CALLBACK BrowseHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, request->lCustData);
        SendDlgItemMessageA(dialog, IDC_CHOOSER_PATH, EM_LIMITTEXT, kPathSize - 1, 0);
        SetDlgItemTextA(dialog, IDC_CHOOSER_PATH,
                        reinterpret_cast<const char*>(request->lCustData));
    } else if (message == WM_COMMAND) {
        const WORD command = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // The dialog writes its current directory into stc1; this may come before WM_INITDIALOG.
        if (command == stc1 && code == EN_CHANGE) {
            char directory[kPathSize];
            if (GetWindowTextLengthA(GetDlgItem(dialog, stc1)) < kPathSize) {
                GetDlgItemTextA(dialog, stc1, directory, kPathSize);
                directory[kPathSize - 1] = '\0';
                SetDlgItemTextA(dialog, IDC_CHOOSER_PATH, directory);
            }
        } else if (command == IDOK && code == 0) {
            auto* chosenFolder = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER));
            // A Path box longer than a path is never cut into another folder.
            if (chosenFolder &&
                GetWindowTextLengthA(GetDlgItem(dialog, IDC_CHOOSER_PATH)) < kPathSize) {
                GetDlgItemTextA(dialog, IDC_CHOOSER_PATH, chosenFolder, kPathSize);
            }
        }
    }
    return FALSE;
}
