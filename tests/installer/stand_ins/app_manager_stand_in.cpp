// CEAppMgr.exe stand-in: records the command line it was started with in the file that
// TALLOMAT_APPMGR_RECORD names, or, without it, shows the .ini files it was handed.
#include <windows.h>

#include <cstring>
#include <string>

#include "ceutil_store.h"

namespace {

const char kTitle[] = "Application Manager (stand-in)";

// The quoted arguments after the quoted program path.
std::string DescribeArguments(const char* commandLine) {
    std::string text =
        "Setup handed these files to the Application Manager, which would install "
        "them on the handheld now or at its next connection:\n";
    const char* p = commandLine;
    bool program = true;
    while (*p) {
        if (*p != '"') {
            ++p;
            continue;
        }
        const char* end = strchr(p + 1, '"');
        if (!end) break;
        std::string path(p + 1, end);
        if (!program) {
            const bool present = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
            text += "\n" + path + (present ? "" : "  (missing)");
        }
        program = false;
        p = end + 1;
    }
    return text;
}

bool Record(const char* file, const char* commandLine) {
    // Written beside and moved into place, so that a reader sees all of it or nothing.
    std::string partial = std::string(file) + ".part";
    HANDLE handle = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(strlen(commandLine));
    const bool whole =
        WriteFile(handle, commandLine, length, &written, nullptr) && written == length;
    CloseHandle(handle);
    return whole && MoveFileExA(partial.c_str(), file, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* commandLine = GetCommandLineA();
    char file[MAX_PATH];
    DWORD length = GetEnvironmentVariableA(kAppManagerRecordVariable, file, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return Record(file, commandLine) ? 0 : 1;
    MessageBoxA(nullptr, DescribeArguments(commandLine).c_str(), kTitle,
                MB_OK | MB_ICONINFORMATION);
    return 0;
}
