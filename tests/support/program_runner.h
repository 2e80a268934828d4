// Starting Tallomat.exe from a test program beside it in the build's bin folder, and waiting for
// its end.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring ProgramPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Tallomat.exe";
}

// Tallomat.exe started from here. A program still running when its object goes (a failed check
// returned early, or it did not end when asked) is ended, so that it never holds the test run.
class Program {
public:
    Program() {
        std::wstring command = L"\"" + ProgramPath() + L"\"";
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &started))
            return;
        CloseHandle(started.hThread);
        process = started.hProcess;
    }
    ~Program() {
        if (!process) return;
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process, STILL_ACTIVE);
            WaitForSingleObject(process, 10000);
        }
        CloseHandle(process);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return process != nullptr; }

    // The exit code, or STILL_ACTIVE when the program has not ended within 10 s.
    DWORD WaitForExit() {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(process, 10000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process, &code);
        return code;
    }

    HANDLE process = nullptr;
};
