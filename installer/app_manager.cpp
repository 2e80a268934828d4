#include "app_manager.h"

const char kAppManagerKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
const char kActiveSyncMissing[] =
    "This application requires ActiveSync 3.0 or later. I could not locate an installation of "
    "ActiveSync on your computer.  Please install ActiveSync before attempting to install this "
    "application.";

namespace {

// The key's default value, when it exists and fits (with its terminator) in the path buffer.
bool ReadAppManagerPath(char (&path)[kPathSize]) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char value[kPathSize + 1] = {};
    DWORD size = kPathSize;
    LONG result =
        RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return false;
    value[size < kPathSize ? size : kPathSize] = '\0';
    // A value that fills the whole buffer without a terminator does not fit.
    if (lstrlenA(value) >= kPathSize) return false;
    lstrcpynA(path, value, kPathSize);
    return true;
}

}  // namespace

bool FindAppManager(InstallDescription& description, HWND owner) {
    if (ReadAppManagerPath(description.appManagerPath)) return true;
    description.appManagerPath[0] = '\0';
    MessageBoxA(owner, kActiveSyncMissing, nullptr, MB_OK);
    return false;
}
