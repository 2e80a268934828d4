/*
 * Maps a database name to its file in the object store folder and renames a damaged file out of
 * the way. SetDatabaseFileAside builds the path through GetDatabaseFilePath, then tries numbered
 * names until a move succeeds.
 */
#include "pocketpc/database_files.h"

#include <strsafe.h>

#include "pocketpc/object_store.h"

namespace {
const WCHAR kFileExtension[] = L".cedb";
const WCHAR kAsideSuffix[] = L".damaged";
const int kMostAsideFiles = 1000;
}  // namespace

BOOL GetDatabaseFilePath(LPCWSTR name, LPWSTR path, DWORD length) {
    if (!GetObjectStoreFolder(path, length)) return FALSE;
    while (*name == L'\\') ++name;
    return SUCCEEDED(StringCchCatW(path, length, name)) &&
           SUCCEEDED(StringCchCatW(path, length, kFileExtension));
}

DWORD SetDatabaseFileAside(LPCWSTR name, LPWSTR keptAs, DWORD length) {
    WCHAR path[MAX_PATH];
    if (!GetDatabaseFilePath(name, path, MAX_PATH)) return ERROR_BUFFER_OVERFLOW;
    // Up to 1000 names are tried: number 1 adds no digits, and from 2 on the number is appended.
    for (int number = 1; number <= kMostAsideFiles; ++number) {
        HRESULT composed =
            number == 1 ? StringCchPrintfW(keptAs, length, L"%s%s", path, kAsideSuffix)
                        : StringCchPrintfW(keptAs, length, L"%s%s%d", path, kAsideSuffix, number);
        if (FAILED(composed)) return ERROR_BUFFER_OVERFLOW;
        // Without MOVEFILE_REPLACE_EXISTING: a name that is taken is left alone.
        if (MoveFileExW(path, keptAs, MOVEFILE_WRITE_THROUGH)) return 0;
        DWORD error = GetLastError();
        // Any error other than a taken name, such as a missing source file, ends the search.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return error;
    }
    // All 1000 names were taken.
    return ERROR_ALREADY_EXISTS;
}
