/*
 * Finds the Application Manager through its App Paths registry entry and starts it with the setup
 * files of the selected components. The command line is the quoted executable path followed by one
 * quoted ini path for each selected component. A path that cannot be found, built or started is
 * reported to the user in a message box.
 */
#include "app_manager.h"

#include <cstring>

const char kAppManagerKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
const char kActiveSyncMissing[] =
    "This application requires ActiveSync 3.0 or later. I could not locate an installation of "
    "ActiveSync on your computer.  Please install ActiveSync before attempting to install this "
    "application.";
const char kAppManagerNotStarted[] = "The Application Manager could not be started";

#ifndef _WIN64
// On 32-bit builds, compilation stops unless STARTUPINFOA is 68 bytes.
static_assert(sizeof(STARTUPINFOA) == 68, "the 32-bit start-up information block is 68 bytes");
#endif

namespace {

// The key's default value, when it exists and fits (with its terminator) in the path buffer.
bool ReadAppManagerPath(char (&path)[kPathSize]) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // The extra byte leaves room for a terminator even when the registry fills all kPathSize
    // bytes.
    char value[kPathSize + 1] = {};
    DWORD size = kPathSize;
    LONG result =
        RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return false;
    // The value is cut at the byte count the registry reported, capped at the buffer size.
    value[size < kPathSize ? size : kPathSize] = '\0';
    // A value that fills the whole buffer without a terminator does not fit.
    if (lstrlenA(value) >= kPathSize) return false;
    lstrcpynA(path, value, kPathSize);
    return true;
}

// Appends a blank (when asked), then path in double quotes.
bool AppendQuoted(char* commandLine, size_t size, bool blank, const char* path) {
    // A path containing a double quote is refused, because it would end the quoted argument early.
    if (strchr(path, '"')) return false;
    const int bufferSize = static_cast<int>(size);
    // The appends are chained, so the first one that fails stops the rest and makes the result
    // false.
    return (!blank || AppendToPath(commandLine, bufferSize, " ")) &&
           AppendToPath(commandLine, bufferSize, "\"") &&
           AppendToPath(commandLine, bufferSize, path) &&
           AppendToPath(commandLine, bufferSize, "\"");
}

}  // namespace

bool FindAppManager(InstallDescription& description, HWND owner) {
    if (ReadAppManagerPath(description.appManagerPath)) return true;
    description.appManagerPath[0] = '\0';
    MessageBoxA(owner, kActiveSyncMissing, nullptr, MB_OK);
    return false;
}

bool BuildAppManagerCommandLine(const char* appManagerPath, const ComponentRecord* records,
                                int count, char* commandLine, size_t size) {
    if (size == 0) return false;
    commandLine[0] = '\0';
    bool built = AppendQuoted(commandLine, size, false, appManagerPath) &&
                 AppendToPath(commandLine, static_cast<int>(size), " ");
    for (int i = 0; built && i < count; ++i) {
        if (!records[i].selected) continue;
        char iniPath[kPathSize];
        built = BuildIniPath(records[i], iniPath) && AppendQuoted(commandLine, size, true, iniPath);
    }
    // On any failure, the caller gets an empty command line rather than a partial one.
    if (!built) commandLine[0] = '\0';
    return built;
}

bool StartAppManager(HWND owner, const char* appManagerPath, const ComponentRecord* records,
                     int count) {
    char commandLine[kAppManagerCommandLineSize];
    if (BuildAppManagerCommandLine(appManagerPath, records, count, commandLine,
                                   sizeof(commandLine))) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // The executable path is also passed as the application name, so the quoted copy in the
        // command line serves only as the first argument. The process is not waited for, and both
        // handles are closed once it starts.
        if (CreateProcessA(appManagerPath, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return true;
        }
    }
    // Both a command line that cannot be built and a process that fails to start end up in this
    // one message.
    MessageBoxA(owner, kAppManagerNotStarted, nullptr, MB_OK);
    return false;
}
