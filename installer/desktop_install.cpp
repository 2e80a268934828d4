/*
 * Installs one selected component on the desktop. Its target folder is composed from the install
 * folder, or taken from an earlier installation's InstallLocation. That folder is then created
 * level by level, the uninstaller and the present package files are copied into it, and an
 * Uninstall key is written for it. Every folder, copy and key change goes through the
 * InstallJournal. FindInstalledFolder reads the same key back and takes off the component's
 * sub-folder to get the install folder.
 */
#include "desktop_install.h"

#include <cstring>

#include "folder_paths.h"
#include "install_journal.h"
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
bool CopyIntoFolder(const char* name, const char* folder, InstallJournal& journal) {
    // The destination is folder, a backslash and name; false, with nothing copied, when that does
    // not fit in a path.
    char destination[kPathSize];
    lstrcpynA(destination, folder, kPathSize);
    return AppendToPath(destination, kPathSize, "\\") &&
           AppendToPath(destination, kPathSize, name) && journal.CopyFileTo(name, destination);
}

// The bytes of the component's files in its folder, in kilobytes rounded up.
DWORD InstalledKilobytes(const ComponentRecord& record) {
    // Sums the uninstaller and each package file present in the target folder; a file that is
    // missing, or whose path does not fit, adds nothing.
    ULONGLONG bytes = 0;
    auto add = [&](const char* name, const char* suffix) {
        char path[kPathSize];
        lstrcpynA(path, record.targetFolder, kPathSize);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (AppendToPath(path, kPathSize, "\\") && AppendToPath(path, kPathSize, name) &&
            AppendToPath(path, kPathSize, suffix) &&
            GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
            bytes += (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    };
    add(kUninstallerName, "");
    for (const char* suffix : PackageSuffixes) add(record.fileRoot, suffix);
    // (1025 + 1023) / 1024 gives 2, so any partial kilobyte counts as a whole one.
    return static_cast<DWORD>((bytes + 1023) / 1024);
}

// The folder of the component's earlier installation, when its key names a usable one.
bool InstalledFolder(const char* productName, char (&folder)[kPathSize]) {
    char keyPath[kPathSize];
    HKEY key;
    if (!BuildUninstallKeyPath(productName, keyPath) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = kPathSize;
    // The value must be a string of at least one character whose last byte read is its terminator,
    // since a registry string need not be terminated; a folder with a parent part is refused
    // before it is made canonical.
    const bool read = RegQueryValueExA(key, "InstallLocation", nullptr, &type,
                                       reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS &&
                      type == REG_SZ && size > 1 && folder[size - 1] == '\0';
    RegCloseKey(key);
    return read && !HasParentPart(folder) && MakeCanonicalFolder(folder);
}

bool SetString(HKEY key, const char* name, const char* value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

// What the system's list of programs shows beside the name, where the package has it.
bool SetListValues(HKEY key, const ComponentRecord& record) {
    // The icon is the component's FileRoot with .ico in its target folder, and it is named only
    // when that file is there.
    char icon[kPathSize];
    lstrcpynA(icon, record.targetFolder, kPathSize);
    const bool hasIcon = AppendToPath(icon, kPathSize, "\\") &&
                         AppendToPath(icon, kPathSize, record.fileRoot) &&
                         AppendToPath(icon, kPathSize, ".ico") && FileExists(icon);
    // Empty version or publisher fields write nothing; the first write that fails stops the rest
    // and makes the result false.
    return (record.displayVersion[0] == '\0' ||
            SetString(key, "DisplayVersion", record.displayVersion)) &&
           (record.publisher[0] == '\0' || SetString(key, "Publisher", record.publisher)) &&
           (!hasIcon || SetString(key, "DisplayIcon", icon)) &&
           SetDword(key, "EstimatedSize", InstalledKilobytes(record));
}

bool CopyFailed(HWND owner) {
    MessageBoxA(owner, kCannotCopyFiles, nullptr, MB_OK);
    return false;
}

}  // namespace

bool InstallComponent(ComponentRecord& record, HWND owner, const char* installFolder,
                      InstallJournal& journal) {
    if (!record.selected) return true;
    // A folder too long for a path is a folder that cannot be copied to.
    if (!ComposeComponentFolder(record, installFolder) && installFolder[0] != '\0') {
        // An empty install folder is let through whatever ComposeComponentFolder gives, and is
        // left to the later steps to judge.
        return CopyFailed(owner);
    }
    // An earlier installation is installed again where it is.
    char earlier[kPathSize];
    // An earlier installation's folder replaces the composed one, so a reinstall updates the files
    // and the key in place.
    if (InstalledFolder(record.productName, earlier))
        lstrcpynA(record.targetFolder, earlier, kPathSize);
    // Files come before the key, so the Uninstall key is written only once the folder holds the
    // uninstaller it names.
    if (!CopyPackageFiles(record, owner, journal)) return false;
    if (!RegisterUninstall(record, owner, journal)) return false;
    // Whatever the registration with ActiveSync achieves, the component is installed.
    if (record.syncObj[0] != '\0') DisableSyncObject(record.syncObj, journal);
    return true;
}

bool FindInstalledFolder(InstallDescription& description) {
    for (int i = 0; i < description.componentCount; ++i) {
        const ComponentRecord& record = description.components[i];
        char folder[kPathSize];
        if (!InstalledFolder(record.productName, folder)) continue;
        // The install folder is the component's folder less its sub-folder.
        const char* subDir = record.installSubDir;
        while (*subDir == '\\') ++subDir;
        // InstallSubDir is taken without its leading backslashes, so \Tool and Tool match alike.
        const size_t folderLength = strlen(folder);
        const size_t subDirLength = strlen(subDir);
        if (subDirLength > 0) {
            // For folder C:\Apps\Tool and sub-folder Tool, the length is 12, the byte at 12 - 4 -
            // 1 = 7 is a backslash, and the tail matches without regard to case; the cut leaves
            // C:\Apps. A sub-folder that does not end the folder skips this component for the
            // next.
            if (subDirLength >= folderLength || folder[folderLength - subDirLength - 1] != '\\' ||
                lstrcmpiA(folder + folderLength - subDirLength, subDir) != 0) {
                continue;
            }
            folder[folderLength - subDirLength - 1] = '\0';
        }
        lstrcpynA(description.installFolder, folder, kPathSize);
        return true;
    }
    return false;
}

bool CreateFolderTree(const char* folder, InstallJournal& journal) {
    if (folder[0] == '\0') return false;
    DWORD attributes = GetFileAttributesA(folder);
    // An existing path ends the recursion: true for a folder, false for a file.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    char parent[kPathSize];
    lstrcpynA(parent, folder, kPathSize);
    size_t length = strlen(parent);
    if (parent[length - 1] == '\\') parent[length - 1] = '\0';
    char* lastSlash = strrchr(parent, '\\');
    // A path with no backslash left names no parent to make it in.
    if (!lastSlash) return false;
    *lastSlash = '\0';
    if (!CreateFolderTree(parent, journal)) return false;
    // The parents exist by now, so missing levels are made outermost first, each one through the
    // journal.
    return journal.MakeFolder(folder);
}

bool CopyPackageFiles(ComponentRecord& record, HWND owner, InstallJournal& journal) {
    if (record.targetFolder[0] == '\0') {
        MessageBoxA(owner, kNoInstallDirectory, nullptr, MB_OK);
        return false;
    }
    // Values from the package never lead a copy out of the component's folder.
    if (!IsPlainFileName(record.fileRoot) || HasParentPart(record.installSubDir)) {
        return CopyFailed(owner);
    }
    // The folder is used, and registered, in the one form that removal accepts; the package's
    // own folder is never a destination (its files would be copied onto themselves).
    if (!MakeCanonicalFolder(record.targetFolder) ||
        !CreateFolderTree(record.targetFolder, journal) || SameFolder(record.targetFolder, ".")) {
        return CopyFailed(owner);
    }
    // A failed uninstaller copy shows the copy message and stops before any package file is
    // copied.
    if (!CopyIntoFolder(kUninstallerName, record.targetFolder, journal)) return CopyFailed(owner);

    for (const char* suffix : PackageSuffixes) {
        char name[kPathSize];
        lstrcpynA(name, record.fileRoot, kPathSize);
        if (!AppendToPath(name, kPathSize, suffix)) return CopyFailed(owner);
        // Package files are looked up relative to the current folder, and a suffix with no file is
        // skipped; a present file that fails to copy stops the install.
        if (!FileExists(name)) continue;
        if (!CopyIntoFolder(name, record.targetFolder, journal)) return CopyFailed(owner);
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
    // For target C:\Apps\Tool and ProductName Tool this gives "C:\Apps\Tool\Unsetup.exe" Tool.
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

bool RegisterUninstall(const ComponentRecord& record, HWND owner, InstallJournal& journal) {
    char keyPath[kPathSize];
    char command[kPathSize];
    HKEY key;
    // The journal is told of the key before it is created; if the journal fails, the registry is
    // left untouched.
    bool written = BuildUninstallKeyPath(record.productName, keyPath) &&
                   BuildUninstallString(record, command) && journal.BeforeKeyChange(keyPath) &&
                   RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, const_cast<char*>("Uninstall"),
                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr) == ERROR_SUCCESS;
    if (written) {
        // The values are written in order and the first failure skips the rest; the key is closed
        // in either case.
        written = SetString(key, "DisplayName", record.productDesc) &&
                  SetString(key, "UninstallString", command) &&
                  SetString(key, "InstallLocation", record.targetFolder) &&
                  SetString(key, "FileRoot", record.fileRoot) && SetListValues(key, record);
        RegCloseKey(key);
        InstallJournal::KillPoint();
    }
    // One message covers every failure, from a key path that does not fit to a value that cannot
    // be written.
    if (!written) MessageBoxA(owner, kCannotSetRegistry, nullptr, MB_OK);
    return written;
}
