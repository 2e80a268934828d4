// Unsetup.exe: removes from the desktop what setup installed for the component named on its
// command line: the package files, the uninstaller itself, the folder when empty, and the
// component's Uninstall key.
//
// A running program cannot delete its own file, so after the rest is gone it starts a copy of
// itself from the temporary folder ("/finish" in quotes, its own process id, the folder), which
// waits for it to end, deletes the uninstaller and the empty folder, and marks itself for
// deletion. The quotes keep the hand-over apart from any ProductName: setup never registers a
// name that holds a double quote.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "desktop_install.h"
#include "folder_paths.h"
#include "install_description.h"
#include "install_journal.h"
#include "removal.h"

namespace {

const char kTitle[] = "Uninstall";
const char kFinishSwitch[] = "\"/finish\"";
const char kNotInstalled[] = "%s is not installed on this computer.";
const char kRefused[] =
    "The uninstall information of %s does not lead to this program's own folder; nothing was "
    "removed.";
const char kAsk[] = "Remove %s and all of its files from this computer?";
const char kDone[] = "%s was removed from this computer.";
const char kKeyLeft[] =
    "The files of %s were deleted, but its uninstall entry could not be removed.";
const char kSomeFilesLeft[] =
    "%s could not be removed completely: \"%s\" could not be deleted. Its uninstall entry stays, "
    "so that it can be removed again once the file can be deleted.";

constexpr int kMessageSize = kValueSize + 256;

void Show(const char* format, const char* productName, UINT flags) {
    char text[kMessageSize];
    snprintf(text, sizeof(text), format, productName);
    MessageBoxA(nullptr, text, kTitle, flags);
}

int Ask(const char* format, const char* productName) {
    char text[kMessageSize];
    snprintf(text, sizeof(text), format, productName);
    return MessageBoxA(nullptr, text, kTitle, MB_YESNO | MB_ICONQUESTION);
}

// The command line after the program's own (possibly quoted) path, blanks around it removed.
const char* Arguments(const char* commandLine) {
    const char* p = commandLine;
    if (*p == '"') {
        p = strchr(p + 1, '"');
        p = p ? p + 1 : commandLine + strlen(commandLine);
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool ReadString(HKEY key, const char* name, char (&value)[kPathSize]) {
    DWORD type = 0;
    DWORD size = kPathSize;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size == 0 || value[size - 1] != '\0') {
        return false;
    }
    return true;
}

// The folder of this program's own file.
bool OwnFolder(char (&folder)[kPathSize]) {
    DWORD length = GetModuleFileNameA(nullptr, folder, kPathSize);
    if (length == 0 || length >= static_cast<DWORD>(kPathSize)) return false;
    char* lastSlash = strrchr(folder, '\\');
    if (!lastSlash) return false;
    *lastSlash = '\0';
    return true;
}

// True when another component's key names the same folder: the uninstaller there is shared.
bool FolderSharedWithAnother(const char* productName, const char* folder) {
    HKEY uninstall;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &uninstall) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool shared = false;
    char name[kValueSize];
    for (DWORD index = 0; !shared; ++index) {
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyExA(uninstall, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        if (lstrcmpiA(name, productName) == 0) continue;
        HKEY other;
        if (RegOpenKeyExA(uninstall, name, 0, KEY_READ, &other) != ERROR_SUCCESS) continue;
        char location[kPathSize];
        shared = ReadString(other, "InstallLocation", location) && SameFolder(location, folder);
        RegCloseKey(other);
    }
    RegCloseKey(uninstall);
    return shared;
}

// Started from a copy in the temporary folder: waits for the uninstaller to end, then deletes it
// and its folder when empty, and marks this copy for deletion.
int Finish(const char* arguments) {
    unsigned long processId = 0;
    int consumed = 0;
    if (sscanf(arguments, "%lu %n", &processId, &consumed) != 1) return 1;
    const char* folder = arguments + consumed;
    char self[kPathSize];
    char ownFolder[kPathSize];
    // Only a copy away from the folder finishes it.
    if (!OwnFolder(ownFolder) || SameFolder(ownFolder, folder)) return 1;
    if (HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, processId)) {
        WaitForSingleObject(parent, 30000);
        CloseHandle(parent);
    }
    char uninstaller[kPathSize];
    lstrcpynA(uninstaller, folder, kPathSize);
    if (!HasParentPart(folder) && AppendToPath(uninstaller, kPathSize, "\\") &&
        AppendToPath(uninstaller, kPathSize, kUninstallerName)) {
        DeleteFileA(uninstaller);
        RemoveDirectoryA(folder);
    }
    DWORD length = GetModuleFileNameA(nullptr, self, kPathSize);
    if (length > 0 && length < static_cast<DWORD>(kPathSize)) {
        MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    return 0;
}

// Starts a copy of this program from the temporary folder to delete it once it has ended.
void HandOverSelfDeletion(const char* folder) {
    char self[kPathSize];
    char temp[kPathSize];
    char copy[kPathSize];
    DWORD selfLength = GetModuleFileNameA(nullptr, self, kPathSize);
    DWORD tempLength = GetTempPathA(kPathSize, temp);
    if (selfLength == 0 || selfLength >= static_cast<DWORD>(kPathSize) || tempLength == 0 ||
        tempLength >= static_cast<DWORD>(kPathSize) ||
        GetTempFileNameA(temp, "uns", 0, copy) == 0) {
        return;
    }
    if (!CopyFileA(self, copy, FALSE)) return;
    char commandLine[3 * kPathSize];
    snprintf(commandLine, sizeof(commandLine), "\"%s\" %s %lu %s", copy, kFinishSwitch,
             static_cast<unsigned long>(GetCurrentProcessId()), folder);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(copy, commandLine, nullptr, nullptr, FALSE, 0, nullptr, temp, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        DeleteFileA(copy);
    }
}

int Uninstall(const char* productName) {
    char keyPath[kPathSize];
    HKEY key;
    if (productName[0] == '\0' || !BuildUninstallKeyPath(productName, keyPath) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        Show(kNotInstalled, productName, MB_OK | MB_ICONERROR);
        return 1;
    }
    char location[kPathSize];
    char fileRoot[kPathSize];
    const bool read =
        ReadString(key, "InstallLocation", location) && ReadString(key, "FileRoot", fileRoot);
    RegCloseKey(key);

    // Only the files of this program's own folder are ever deleted.
    char ownFolder[kPathSize];
    if (!read || !IsPlainFileName(fileRoot) || HasParentPart(location) || !OwnFolder(ownFolder) ||
        !SameFolder(location, ownFolder)) {
        Show(kRefused, productName, MB_OK | MB_ICONERROR);
        return 1;
    }
    if (Ask(kAsk, productName) != IDYES) return 0;

    const bool shared = FolderSharedWithAnother(productName, location);
    char left[kPathSize] = "";
    for (const char* suffix : PackageSuffixes) {
        char path[kPathSize];
        lstrcpynA(path, location, kPathSize);
        if (!AppendToPath(path, kPathSize, "\\") || !AppendToPath(path, kPathSize, fileRoot) ||
            !AppendToPath(path, kPathSize, suffix) ||
            GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        // A file copied from read-only media may have kept its attribute.
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(path) && left[0] == '\0') lstrcpynA(left, path, kPathSize);
    }
    // The entry stays while a file is left, so that the removal can be run again.
    if (left[0] != '\0') {
        char text[kMessageSize + kPathSize];
        snprintf(text, sizeof(text), kSomeFilesLeft, productName, left);
        MessageBoxA(nullptr, text, kTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    if (!DeleteUninstallKey(productName)) {
        Show(kKeyLeft, productName, MB_OK | MB_ICONERROR);
        return 1;
    }
    Show(kDone, productName, MB_OK | MB_ICONINFORMATION);
    // Another component in the same folder still needs the uninstaller.
    if (!shared) HandOverSelfDeletion(location);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* arguments = Arguments(GetCommandLineA());
    const size_t switchLength = strlen(kFinishSwitch);
    if (strncmp(arguments, kFinishSwitch, switchLength) == 0 && arguments[switchLength] == ' ') {
        return Finish(arguments + switchLength + 1);
    }
    // A setup that was killed is taken back first; its journal may name this component.
    if (!RecoverAndReport(nullptr, kTitle)) return 1;
    return Uninstall(arguments);
}
