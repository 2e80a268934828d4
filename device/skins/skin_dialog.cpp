#include "skins/skin_dialog.h"

#include <strsafe.h>

#include "profile/profile_reader.h"
#include "resource.h"
#include "skins/skin.h"

namespace {
const int kSkinTextChars = 256;  // at most 255 characters
const char kSkinSection[] = "Skin";

// Selects the entry that equals name exactly; the list's own search ignores letter case.
bool SelectExactEntry(HWND list, LPCWSTR name) {
    // Entries whose text would not fit the MAX_PATH buffer are skipped rather than cut, so they
    // can never match.
    LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT entry = 0; entry < count; ++entry) {
        WCHAR text[MAX_PATH];
        if (SendMessageW(list, CB_GETLBTEXTLEN, entry, 0) >= MAX_PATH) continue;
        SendMessageW(list, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text));
        if (lstrcmpW(text, name) == 0) {
            SendMessageW(list, CB_SETCURSEL, entry, 0);
            return true;
        }
    }
    return false;
}
}  // namespace

SkinDialog::SkinDialog(Skin& s) : DialogBase(IDD_SKINS), skin(s) { isInputDialog = FALSE; }

INT_PTR SkinDialog::OnInitDialog(HWND hwnd, LPARAM param) {
    INT_PTR result = DialogBase::OnInitDialog(hwnd, param);
    HWND list = GetDlgItem(window, IDC_SKIN_FILES);
    WCHAR pattern[MAX_PATH];
    bool currentFound = false;
    // An empty folder setting (one that did not fit) lists nothing rather than the current folder.
    if (skin.SkinsFolder()[0] != L'\0' &&
        SUCCEEDED(StringCchPrintfW(pattern, MAX_PATH, L"%s*.ini", skin.SkinsFolder()))) {
        WIN32_FIND_DATAW found;
        // Subfolders whose names end in ".ini" also match the pattern; the loop drops them.
        HANDLE search = FindFirstFileW(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
                // This exact, case-sensitive comparison decides whether the current file is listed
                // at all. SelectExactEntry then finds its entry by text, because the loop does not
                // keep its index.
                if (lstrcmpW(found.cFileName, skin.FileName()) == 0) currentFound = true;
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    // With no match, nothing is selected and the text fields are not filled.
    if (currentFound && SelectExactEntry(list, skin.FileName())) ShowSkinInfo();
    return result;
}

BOOL SkinDialog::OnCommand(HWND control, WORD id, WORD code) {
    if (id == IDC_SKIN_FILES && code == CBN_SELENDOK) {
        HWND list = GetDlgItem(window, IDC_SKIN_FILES);
        LRESULT entry = SendMessageW(list, CB_GETCURSEL, 0, 0);
        WCHAR name[MAX_PATH];
        // The length check keeps CB_GETLBTEXT within the MAX_PATH buffer; a failed read leaves the
        // skin as it was.
        if (entry != CB_ERR && SendMessageW(list, CB_GETLBTEXTLEN, entry, 0) < MAX_PATH &&
            SendMessageW(list, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(name)) != CB_ERR) {
            skin.SelectFile(name);
            ShowSkinInfo();
        }
    }
    // Every command, including the list's, still goes on to DialogBase.
    return DialogBase::OnCommand(control, id, code);
}

void SkinDialog::ShowSkinInfo() {
    struct Field {
        const char* key;
        int control;
    };
    static const Field kFields[] = {{"Name", IDC_SKIN_NAME},
                                    {"Description", IDC_SKIN_DESCRIPTION},
                                    {"Author", IDC_SKIN_AUTHOR},
                                    {"Copyright", IDC_SKIN_COPYRIGHT}};
    for (const Field& field : kFields) {
        WCHAR text[kSkinTextChars];
        // A key missing from the "Skin" section gives an empty text, so a field left from the
        // previous skin is cleared; texts are limited to 255 characters.
        ReadProfileStringWide(kSkinSection, field.key, "", text, kSkinTextChars, skin.FilePath());
        SetDlgItemTextW(window, field.control, text);
    }
}
