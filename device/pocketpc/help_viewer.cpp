// Stands in for the handheld's help viewer "peghelp" on the desktop. Its command line is a help
// file and topic ("Tallomat Help.htm#Main_Contents"); the file is looked for in the Windows
// folder, where the handheld keeps help files, then in "\Program Files\Tallomat\", and opened
// with the desktop's viewer for its type. The topic cannot be handed to a file's viewer.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
const wchar_t kProgramFolder[] = L"\\Program Files\\Tallomat\\";

bool Exists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

int wmain() {
    std::wstring file = GetCommandLineW();
    file = file.substr(0, file.find(L'#'));
    while (!file.empty() && file.back() == L' ') file.pop_back();
    if (file.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) return 1;
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring path = length && length < MAX_PATH ? std::wstring(windows) + L"\\" + file : L"";
    if (!Exists(path)) path = kProgramFolder + file;
    if (!Exists(path)) return 2;
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? 0 : 3;
}
