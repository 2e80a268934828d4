#include "removal.h"

#include "desktop_install.h"

namespace {

bool FileExists(const char* path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// The path of name in folder; false when it does not fit.
bool PathInFolder(const char* folder, const char* name, const char* suffix,
                  char (&path)[kPathSize]) {
    lstrcpynA(path, folder, kPathSize);
    return AppendToPath(path, kPathSize, "\\") && AppendToPath(path, kPathSize, name) &&
           AppendToPath(path, kPathSize, suffix);
}

}  // namespace

bool DeleteUninstallKey(const char* productName) {
    char keyPath[kPathSize];
    return BuildUninstallKeyPath(productName, keyPath) &&
           RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath) == ERROR_SUCCESS;
}

bool DeletePackageFiles(const char* fileRoot, const char* targetFolder) {
    if (targetFolder[0] == '\0') return false;
    // A removal never leaves the component's folder.
    if (!IsPlainFileName(fileRoot) || HasParentPart(targetFolder)) return false;

    bool result = true;
    char path[kPathSize];
    for (const char* suffix : PackageSuffixes) {
        if (!PathInFolder(targetFolder, fileRoot, suffix, path)) {
            result = false;
            continue;
        }
        if (FileExists(path) && !DeleteFileA(path)) result = false;
    }
    // The uninstaller and the folder go when they can; their outcome is not part of the result.
    if (PathInFolder(targetFolder, kUninstallerName, "", path)) DeleteFileA(path);
    RemoveDirectoryA(targetFolder);
    return result;
}
