#include "desktop_install.h"

#include <cstring>

#include "sync_object.h"

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kUninstallerName[] = "Unsetup.exe";
const char kNoInstallDirectory[] = "No installation directory was specified";
const char kCannotCopyFiles[] = "Unable to copy files to installation directory";
const char kCannotSetRegistry[] = "Registry Information could not be set";

namespace {

bool FileExists(const char* name) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// Copies name from the package folder into folder, replacing a file of that name.
bool CopyIntoFolder(const char* name, const char* folder) {
    char destination[kPathSize];
    lstrcpynA(destination, folder, kPathSize);
    return AppendToPath(destination, kPathSize, "\\") &&
           AppendToPath(destination, kPathSize, name) && CopyFileA(name, destination, FALSE);
}

bool SetString(HKEY key, const char* name, const char* value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
}

bool CopyFailed(HWND owner) {
    MessageBoxA(owner, kCannotCopyFiles, nullptr, MB_OK);
    return false;
}

}  // namespace

bool InstallComponent(ComponentRecord& record, HWND owner, const char* installFolder) {
    if (!record.selected) return true;
    ComposeComponentFolder(record, installFolder);
    if (!CopyPackageFiles(record, owner)) return false;
    if (!RegisterUninstall(record, owner)) return false;
    // Whatever the registration with ActiveSync achieves, the component is installed.
    if (record.syncObj[0] != '\0') DisableSyncObject(record.syncObj);
    return true;
}

bool CreateFolderTree(const char* folder) {
    if (folder[0] == '\0') return false;
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    char parent[kPathSize];
    lstrcpynA(parent, folder, kPathSize);
    size_t length = strlen(parent);
    if (parent[length - 1] == '\\') parent[length - 1] = '\0';
    char* lastSlash = strrchr(parent, '\\');
    if (!lastSlash) return false;
    *lastSlash = '\0';
    if (!CreateFolderTree(parent)) return false;
    return CreateDirectoryA(folder, nullptr) != 0;
}

bool CopyPackageFiles(const ComponentRecord& record, HWND owner) {
    if (record.targetFolder[0] == '\0') {
        MessageBoxA(owner, kNoInstallDirectory, nullptr, MB_OK);
        return false;
    }
    // Values from the package never lead a copy out of the component's folder.
    if (!IsPlainFileName(record.fileRoot) || HasParentPart(record.installSubDir)) {
        return CopyFailed(owner);
    }
    if (!CreateFolderTree(record.targetFolder)) return CopyFailed(owner);
    if (!CopyIntoFolder(kUninstallerName, record.targetFolder)) return CopyFailed(owner);

    for (const char* suffix : PackageSuffixes) {
        char name[kPathSize];
        lstrcpynA(name, record.fileRoot, kPathSize);
        if (!AppendToPath(name, kPathSize, suffix)) return CopyFailed(owner);
        if (!FileExists(name)) continue;
        if (!CopyIntoFolder(name, record.targetFolder)) return CopyFailed(owner);
    }
    return true;
}

bool BuildUninstallKeyPath(const char* productName, char (&path)[kPathSize]) {
    path[0] = '\0';
    if (strchr(productName, '\\')) return false;
    if (AppendToPath(path, kPathSize, kUninstallKey) && AppendToPath(path, kPathSize, "\\") &&
        AppendToPath(path, kPathSize, productName)) {
        return true;
    }
    path[0] = '\0';
    return false;
}

bool BuildUninstallString(const ComponentRecord& record, char (&command)[kPathSize]) {
    command[0] = '\0';
    if (strchr(record.targetFolder, '"') || strchr(record.productName, '"')) return false;
    if (AppendToPath(command, kPathSize, "\"") &&
        AppendToPath(command, kPathSize, record.targetFolder) &&
        AppendToPath(command, kPathSize, "\\") &&
        AppendToPath(command, kPathSize, kUninstallerName) &&
        AppendToPath(command, kPathSize, "\" ") &&
        AppendToPath(command, kPathSize, record.productName)) {
        return true;
    }
    command[0] = '\0';
    return false;
}

bool RegisterUninstall(const ComponentRecord& record, HWND owner) {
    char keyPath[kPathSize];
    char command[kPathSize];
    HKEY key;
    bool written = BuildUninstallKeyPath(record.productName, keyPath) &&
                   BuildUninstallString(record, command) &&
                   RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, const_cast<char*>("Uninstall"),
                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr) == ERROR_SUCCESS;
    if (written) {
        written = SetString(key, "DisplayName", record.productDesc) &&
                  SetString(key, "UninstallString", command) &&
                  SetString(key, "InstallLocation", record.targetFolder) &&
                  SetString(key, "FileRoot", record.fileRoot);
        RegCloseKey(key);
    }
    if (!written) MessageBoxA(owner, kCannotSetRegistry, nullptr, MB_OK);
    return written;
}
