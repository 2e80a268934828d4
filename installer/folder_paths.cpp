/*
 * Checks and normalises folder paths. MakeCanonicalFolder gives a full path without trailing
 * backslashes, and SameFolder compares two folders by file-system identity rather than by text.
 * FolderCanBeMade judges a folder by its root, its characters and its deepest existing part.
 */
#include "folder_paths.h"

#include <cctype>
#include <cstring>

namespace {

bool Identity(const char* folder, BY_HANDLE_FILE_INFORMATION& info) {
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, and no access is asked for because only
    // its information is read.
    HANDLE handle = CreateFileA(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return read && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The length of the path's root ("C:\" or "\\server\share\"), or 0 when it has none.
size_t RootLength(const char* path) {
    // C:\Apps gives 3; \\srv\share\x gives 12, through the backslash after the share; \\srv\share
    // alone gives its whole length, 10.
    if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\') return 3;
    if (path[0] != '\\' || path[1] != '\\') return 0;
    const char* server = strchr(path + 2, '\\');
    if (!server || server == path + 2) return 0;
    const char* share = strchr(server + 1, '\\');
    if (share == server + 1) return 0;
    return share ? static_cast<size_t>(share - path + 1) : strlen(path);
}

bool IsDirectory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool MakeCanonicalFolder(char (&folder)[kPathSize]) {
    char full[kPathSize];
    const DWORD length = GetFullPathNameA(folder, kPathSize, full, nullptr);
    // A result too long for the buffer reports its needed size, so a length of kPathSize or more
    // means it did not fit.
    if (length == 0 || length >= static_cast<DWORD>(kPathSize)) return false;
    const size_t root = RootLength(full);
    size_t end = strlen(full);
    while (end > root && end > 0 && full[end - 1] == '\\') full[--end] = '\0';
    lstrcpynA(folder, full, kPathSize);
    return true;
}

bool SameFolder(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    // Two spellings of one folder share a volume serial and file index; the result is false when
    // either cannot be opened as a folder.
    return Identity(a, first) && Identity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool FolderCanBeMade(const char* folder) {
    char path[kPathSize];
    if (strlen(folder) >= static_cast<size_t>(kPathSize)) return false;
    lstrcpynA(path, folder, kPathSize);
    if (!MakeCanonicalFolder(path)) return false;
    const size_t root = RootLength(path);
    if (root == 0) return false;
    char rootPath[kPathSize];
    lstrcpynA(rootPath, path, static_cast<int>(root) + 1);
    if (!IsDirectory(rootPath)) return false;
    for (const char* p = path + root; *p; ++p) {
        // Only the part after the root is checked, because the root holds a colon or backslashes.
        if (static_cast<unsigned char>(*p) < 32 || strchr("<>:\"|?*/", *p)) return false;
    }
    // The deepest part that exists must be a folder: nothing is made below a file.
    for (;;) {
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY);
        char* lastSlash = strrchr(path, '\\');
        const size_t end = lastSlash ? static_cast<size_t>(lastSlash - path) + 1 : 0;
        if (end < root) return false;
        // The root keeps its backslash.
        lastSlash[end == root ? 1 : 0] = '\0';
    }
}
