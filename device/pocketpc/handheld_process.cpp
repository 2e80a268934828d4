/*
 * An image name containing no backslash, slash or colon is first tried in the Windows folder, with
 * ".exe" added when it has no extension; otherwise the name goes to CreateProcessW unchanged.
 */
#include "pocketpc/handheld_process.h"

#include <string>

BOOL CreateHandheldProcess(LPCWSTR image, LPWSTR commandLine, PROCESS_INFORMATION* process) {
    STARTUPINFOW startup = {sizeof(startup)};
    std::wstring path = image;
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (path.find_first_of(L"\\/:") == std::wstring::npos && length && length < MAX_PATH) {
        std::wstring candidate = std::wstring(windows) + L"\\" + path;
        // The dot is searched for only after the last backslash, so only the file name itself
        // counts.
        if (candidate.find(L'.', candidate.rfind(L'\\')) == std::wstring::npos)
            candidate += L".exe";
        if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) path = candidate;
    }
    return CreateProcessW(path.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, process);
}
