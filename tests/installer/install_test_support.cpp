/*
 * Helpers for installer tests that run on Windows. They set up package and desktop folders, list
 * folders and read files. They inspect and remove the product's key under the HKLM Uninstall key,
 * and choose which CeUtil DLL folder the process loads from through SetDllDirectoryA. They read
 * and write the registry store under kCeUtilStoreKey in HKCU, and route the app manager's record
 * to a file named by an environment variable. Process starts a child, and Press finds its dialogs
 * by caption and clicks their buttons. Folders are derived from the test executable's own
 * location, and waits poll with timeouts measured by GetTickCount, whose unsigned subtraction
 * survives wraparound.
 */
#include "install_test_support.h"

#include <algorithm>
#include <cstring>

#include "ceutil_store.h"
#include "desktop_install.h"

namespace {

// With no backslash, rfind gives npos and substr keeps the whole path.
std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// Returns the folder of the running executable.
std::string OwnFolder() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    return ParentOf(self);
}

// Recurses depth-first, listing each folder with a trailing backslash before its contents, with
// names relative to the starting folder.
void ListInto(const std::string& folder, const std::string& prefix,
              std::vector<std::string>& names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves to the
        // next entry.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.push_back(prefix + name + "\\");
            ListInto(folder + "\\" + name, prefix + name + "\\", names);
        } else {
            names.push_back(prefix + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Opens the stand-in's key one level at a time, as the stand-in does (Wine refuses paths of
// more than 255 characters in one call); none when it does not exist.
HKEY OpenStoreKey(const std::string& keyPath, bool create) {
    // The path is split at backslashes, and each piece is opened or created under the previous
    // level.
    std::string path = std::string(kCeUtilStoreKey) + "\\" + keyPath;
    HKEY key = nullptr;
    // Opening HKEY_CURRENT_USER with no subkey gives an ordinary handle, so the loop can close
    // every handle it holds, the first one included, without closing the predefined key.
    RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &key);
    size_t start = 0;
    while (key && start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        start = end + 1;
        HKEY child = nullptr;
        LONG result = create ? RegCreateKeyExA(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &child, nullptr)
                             : RegOpenKeyExA(key, name.c_str(), 0, KEY_ALL_ACCESS, &child);
        // The parent is closed after each step. On failure key becomes nullptr, which ends the
        // loop and returns nullptr.
        RegCloseKey(key);
        key = result == ERROR_SUCCESS ? child : nullptr;
    }
    return key;
}

}  // namespace

// Creates both folders and makes the package folder current, so relative paths resolve against it.
PackageFolders::PackageFolders() {
    CreateDirectoryA(Package().c_str(), nullptr);
    CreateDirectoryA(Desktop().c_str(), nullptr);
    SetCurrentDirectoryA(Package().c_str());
}

// Writes into the "pkg" subfolder of temp_.
void PackageFolders::Write(const std::string& name, const std::string& contents) const {
    temp_.WriteFile("pkg\\" + name, contents);
}

// Lists one level only, sorted, with folders marked by a trailing backslash. A missing folder
// gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += "\\";
            names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Sorting makes the result independent of the order in which entries are found.
std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> names;
    ListInto(folder, "", names);
    std::sort(names.begin(), names.end());
    return names;
}

// A missing or unreadable file gives "", just like an empty file. The loop ends when ReadFile
// reports zero bytes at end of file.
std::string ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string contents;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        contents.append(buffer, read);
    }
    CloseHandle(file);
    return contents;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Maps each value name of the product's Uninstall key to text, and returns an empty map when the
// key is missing. Enumeration stops at the first call that does not succeed, which includes
// running out of values.
std::map<std::string, std::string> UninstallValues(const std::string& productName) {
    std::map<std::string, std::string> values;
    HKEY key;
    std::string path = std::string(kUninstallKey) + "\\" + productName;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD index = 0;; ++index) {
        char name[256];
        char data[1024];
        DWORD nameSize = sizeof(name);
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
            break;
        }
        // A DWORD is only shown as "dword:N" when it is exactly four bytes long.
        if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
            values[name] = "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
            continue;
        }
        // The stored size counts the terminator.
        if (type != REG_SZ || dataSize == 0 || data[dataSize - 1] != '\0') {
            // Values of other types, or strings without a terminator, get this marker so a test
            // can tell them from real strings.
            values[name] = "<not a terminated string>";
        } else {
            values[name] = data;
        }
    }
    RegCloseKey(key);
    return values;
}

bool UninstallKeyExists(const std::string& productName) {
    HKEY key;
    std::string path = std::string(kUninstallKey) + "\\" + productName;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// RegDeleteKeyA removes only a key without subkeys, and a failure is ignored.
void RemoveUninstallKey(const std::string& productName) {
    std::string path = std::string(kUninstallKey) + "\\" + productName;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

std::string StandInsFolder() { return ParentOf(OwnFolder()) + "\\stand-ins"; }

void UseCeUtil(CeUtil which) {
    static const std::string empty = [] {
        std::string folder = ParentOf(OwnFolder()) + "\\no-stand-ins";
        CreateDirectoryA(folder.c_str(), nullptr);
        return folder;
    }();
    const std::string folder = which == CeUtil::kStandIn ? StandInsFolder()
                               : which == CeUtil::kWithoutEnumProfiles
                                   ? StandInsFolder() + "\\partial"
                                   : empty;
    SetDllDirectoryA(folder.c_str());
}

// Deletes the whole store tree, subkeys included. A missing tree is ignored.
void ClearCeUtilStore() { RegDeleteTreeA(HKEY_CURRENT_USER, kCeUtilStoreKey); }

// Replaces the partnerships key and stores one DWORD per profile under the names "0", "1", and so
// on in vector order. An empty vector leaves an empty key.
void SetPartnerships(const std::vector<DWORD>& profiles) {
    HKEY key;
    RegDeleteTreeA(HKEY_CURRENT_USER, kCeUtilPartnershipsKey);
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kCeUtilPartnershipsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < profiles.size(); ++i) {
        RegSetValueExA(key, std::to_string(i).c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&profiles[i]), sizeof(DWORD));
    }
    RegCloseKey(key);
}

// Returns "" when the key or value is missing, is not a string, or is larger than the 512-byte
// buffer. These cases cannot be told apart from an empty string.
std::string CeUtilString(const std::string& keyPath, const std::string& name) {
    HKEY key = OpenStoreKey(keyPath, false);
    if (!key) return "";
    char value[512] = {};
    DWORD size = sizeof(value);
    LONG result = RegGetValueA(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, value, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? value : "";
}

// Returns -1 when the key or value is missing or not a DWORD. The long long return keeps every
// DWORD value distinct from -1.
long long CeUtilDword(const std::string& keyPath, const std::string& name) {
    HKEY key = OpenStoreKey(keyPath, false);
    if (!key) return -1;
    DWORD value = 0;
    DWORD size = sizeof(value);
    LONG result =
        RegGetValueA(key, nullptr, name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
}

bool CeUtilKeyExists(const std::string& keyPath) {
    HKEY key = OpenStoreKey(keyPath, false);
    if (key) RegCloseKey(key);
    return key != nullptr;
}

// Creates missing key levels. The stored size includes the terminator.
void SetCeUtilString(const std::string& keyPath, const std::string& name,
                     const std::string& value) {
    HKEY key = OpenStoreKey(keyPath, true);
    if (!key) return;
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// Child processes started later with the default environment inherit the variable.
void RecordAppManagerTo(const std::string& file) {
    SetEnvironmentVariableA(kAppManagerRecordVariable, file.c_str());
}

// Polls every 20 ms until the file exists, then reads it. On timeout it returns "".
std::string WaitForRecord(const std::string& file, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!Exists(file)) {
        if (GetTickCount() - start > timeoutMs) return "";
        Sleep(20);
    }
    return ReadWholeFile(file);
}

std::string BuildFolder() { return ParentOf(OwnFolder()); }

namespace {

// Carries the search criteria into the EnumWindows callback through LPARAM and brings the found
// window back.
struct ProcessWindow {
    DWORD processId;
    const char* caption;
    HWND found = nullptr;
};

}  // namespace

// Matches a top-level window of the standard dialog class "#32770" that belongs to the process, is
// visible and enabled, and has exactly the caption. Returning FALSE stops enumeration at the first
// match. The windows are searched at least once, even with a zero timeout.
HWND WaitForDialogOf(DWORD processId, const char* caption, DWORD timeoutMs) {
    ProcessWindow search{processId, caption};
    const DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<ProcessWindow*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char className[32];
                GetClassNameA(window, className, sizeof(className));
                if (owner != s->processId || strcmp(className, "#32770") != 0 ||
                    !IsWindowVisible(window) || !IsWindowEnabled(window) ||
                    WindowText(window) != s->caption) {
                    return TRUE;
                }
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() - start >= timeoutMs) return search.found;
        Sleep(20);
    }
}

// Returns true once the path no longer exists, or false if it still exists after the timeout.
bool WaitUntilGone(const std::string& path, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (Exists(path)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

// CreateProcessA may modify the command line, so it is taken by value and its buffer is passed
// writable. An empty program lets the command line name the program, and an empty folder keeps the
// current directory. started_ records success, and info_ is used only when it is true.
Process::Process(const std::string& program, std::string commandLine, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    started_ = CreateProcessA(program.empty() ? nullptr : program.c_str(), &commandLine[0], nullptr,
                              nullptr, FALSE, 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                              &startup, &info_);
}

// A child still running is ended with exit code 99 before both handles are closed.
Process::~Process() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

// The message text is captured before the button is pressed. The button id travels as the
// WM_COMMAND wParam.
bool Process::Press(const char* caption, int button, std::string* text) {
    HWND dialog = WaitForDialogOf(Id(), caption);
    if (!dialog) return false;
    if (text) *text = MessageBoxText(dialog);
    PostMessageA(dialog, WM_COMMAND, button, 0);
    // The same dialog must not be found again before it has gone.
    const DWORD start = GetTickCount();
    // Waits at most 10 seconds and returns true even if the dialog stays.
    while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount() - start < 10000) {
        Sleep(20);
    }
    return true;
}

// Waits up to 20 seconds. Returns -1 if the process never started or is still running.
long Process::ExitCode() {
    if (!started_ || WaitForSingleObject(info_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<long>(code);
}
