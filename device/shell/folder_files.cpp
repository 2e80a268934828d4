/*
 * Lists the plain files in a folder. It joins folder and pattern into one search path and walks
 * FindFirstFileW and FindNextFileW.
 */
#include "shell/folder_files.h"

#include <strsafe.h>

std::vector<std::wstring> FilesInFolder(LPCWSTR folder, LPCWSTR pattern) {
    std::vector<std::wstring> names;
    WCHAR search[MAX_PATH];
    // An empty folder would search the current folder.
    if (folder == nullptr || folder[0] == L'\0' ||
        FAILED(StringCchPrintfW(search, MAX_PATH, L"%s%s", folder, pattern)))
        return names;
    WIN32_FIND_DATAW found;
    HANDLE finding = FindFirstFileW(search, &found);
    if (finding == INVALID_HANDLE_VALUE) return names;
    do {
        // Subfolders whose names match the pattern are left out.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(finding, &found));
    FindClose(finding);
    return names;
}
