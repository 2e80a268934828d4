// Stands in for the handheld's browser: appends its command line, one line per start, to the
// file named by TALLOMAT_BROWSER_LOG, and ends.
#include <windows.h>

int wmain() {
    wchar_t logPath[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TALLOMAT_BROWSER_LOG", logPath, MAX_PATH)) return 1;
    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(log, line, lstrlenW(line) * sizeof(wchar_t), &written, nullptr);
    WriteFile(log, L"\n", sizeof(wchar_t), &written, nullptr);
    CloseHandle(log);
    return 0;
}
