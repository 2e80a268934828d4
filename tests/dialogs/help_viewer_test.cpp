// The help command: the main window starts "peghelp" with its help file and topic, and the
// layer's stand-in for it opens the shipped help file with the desktop's viewer for .htm files
// (here a stand-in that records its command line).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "shell/frame_window.h"
#include "shell/main_frame.h"

namespace {

const wchar_t kMediaFolder[] = L"" TALLOMAT_MEDIA_DIR;
const wchar_t kAssociation[] = L"TallomatHelpTest";

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

void SetDefault(const std::wstring& key, const std::wstring& value) {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &k, nullptr));
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

std::wstring ReadLog(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    wchar_t text[1024] = L"";
    DWORD read = 0;
    ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    return std::wstring(text, read / sizeof(wchar_t));
}

TEST(HelpViewer, HelpCommandOpensTheShippedHelpFileInTheDesktopsViewer) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring viewer = std::wstring(windows) + L"\\peghelp.exe";
    const std::wstring help = std::wstring(windows) + L"\\Tallomat Help.htm";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"peghelp.exe").c_str(), viewer.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((std::wstring(kMediaFolder) + L"Tallomat Help.htm").c_str(), help.c_str(),
                          FALSE));
    // The desktop's viewer for .htm files records its command line.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring log =
        std::wstring(temp) + L"tallomat-help-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"TALLOMAT_BROWSER_LOG", log.c_str());
    // Wine reads file types from the machine's classes only; a fresh prefix has none for .htm.
    HKEY existing;
    ASSERT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_READ, &existing));
    SetDefault(L".htm", kAssociation);
    SetDefault(std::wstring(kAssociation) + L"\\shell\\open\\command",
               L"\"" + ProgramFolder() + L"dialogs_browser_stand_in.exe\" \"%1\"");

    MainFrame frame;
    StartHelpViewer(frame.helpFile);
    std::wstring recorded;
    for (int i = 0; i < 200 && recorded.empty(); ++i) {
        recorded = ReadLog(log);
        if (recorded.empty()) Sleep(25);
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kAssociation);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
    for (int i = 0; i < 200 && !DeleteFileW(viewer.c_str()); ++i) Sleep(25);
    DeleteFileW(help.c_str());
    DeleteFileW(log.c_str());

    EXPECT_STREQ(L"Tallomat Help.htm#Main_Contents", frame.helpFile);
    ASSERT_FALSE(recorded.empty()) << "the help file was not opened";
    EXPECT_NE(std::wstring::npos, recorded.find(help)) << recorded;
}

}  // namespace
