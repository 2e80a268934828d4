// The About box: its texts, the build information box, the link's look and launch, Done, and
// the link's font and brush released when the box is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialog_probe.h"
#include "pocketpc/system_colors.h"
#include "resource.h"
#include "shell/about_dialog.h"
#include "support/done_button_probe.h"

namespace {

using About = Probed<AboutDialog>;

// The build number, chip and platform given here reappear in the build information text expected
// at the end of the first test. The caller owns the returned dialog.
About* MakeAbout() {
    return new About(static_cast<WORD>(IDD_ABOUT), L"Version 1.0", 1003, L"ARM", L"Pocket PC");
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

std::wstring ReadLog(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    std::vector<wchar_t> text(GetFileSize(file, nullptr) / sizeof(wchar_t) + 1, L'\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t)), &read,
             nullptr);
    CloseHandle(file);
    return text.data();
}

// The handles this process holds, from the system's handle table (Wine's process handle count
// is always 0).
DWORD HandleCount() {
    // Layout of one entry of the system handle table. The buffer holds a count in its first
    // ULONG_PTR, with the entries following it.
    struct HandleEntry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE attributes;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    const ULONG kSystemHandleInformation = 16;
    std::vector<BYTE> buffer(1 << 16);
    ULONG needed = 0;
    LONG status;
    // The buffer doubles on each length mismatch, from 64 KiB to 128 KiB and so on, until the
    // whole table fits.
    while ((status = query(kSystemHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), &needed)) ==
           static_cast<LONG>(0xC0000004))  // STATUS_INFO_LENGTH_MISMATCH
        buffer.resize(buffer.size() * 2);
    // Any other failure gives 0. The launch test asserts a positive baseline, so a failed query
    // cannot pass as "no change".
    if (status != 0) return 0;
    ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
    auto* entries = reinterpret_cast<HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    DWORD own = 0;
    for (ULONG i = 0; i < count; ++i)
        if (entries[i].ownerPid == GetCurrentProcessId()) ++own;
    return own;
}

// Scans every client pixel row by row and stops at the first match. It reads what is already
// painted, so the caller must redraw first.
bool HasPixel(HWND window, COLORREF colour) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    bool found = false;
    for (int y = 0; y < client.bottom && !found; ++y)
        for (int x = 0; x < client.right && !found; ++x) found = GetPixel(dc, x, y) == colour;
    ReleaseDC(window, dc);
    return found;
}

}  // namespace

// The link's font and brush are copied out inside the probe so they can be checked after the
// dialog object is destroyed. GetObjectType returns 0 once a GDI handle has been deleted.
TEST(AboutDialog, TextsBuildInformationLinkLookAndDone) {
    HFONT linkFont = nullptr;
    HBRUSH linkBrush = nullptr;
    SeenMessageBox buildInformation;
    {
        std::unique_ptr<About> dialog(MakeAbout());
        dialog->probe = [&](About& d) {
            EXPECT_EQ(ItemText(d.window, IDC_ABOUT_VERSION), L"Version 1.0");
            EXPECT_EQ(GetDlgItem(d.window, IDC_DIALOG_TITLE), nullptr);
            EXPECT_NE(SendDlgItemMessageW(d.window, IDC_ABOUT_ICON, STM_GETICON, 0, 0), 0);

            // The link: blue, underlined, on the static background; other texts are not blue.
            HWND link = GetDlgItem(d.window, IDC_ABOUT_LINK);
            // RDW_UPDATENOW with RDW_ALLCHILDREN paints the link and version controls right away,
            // so HasPixel sees their current look.
            RedrawWindow(d.window, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(HasPixel(link, RGB(0, 0, 255)));
            EXPECT_FALSE(HasPixel(GetDlgItem(d.window, IDC_ABOUT_VERSION), RGB(0, 0, 255)));
            HDC dc = GetDC(link);
            // The test sends WM_CTLCOLORSTATIC itself so it can inspect the colours and font the
            // dialog puts on this DC, together with the brush it returns.
            auto brush = reinterpret_cast<HBRUSH>(SendMessageW(d.window, WM_CTLCOLORSTATIC,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(link)));
            EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
            EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_STATIC));
            LOGFONTW font = {};
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
            EXPECT_TRUE(font.lfUnderline);
            LOGBRUSH brushInfo = {};
            GetObjectW(brush, sizeof brushInfo, &brushInfo);
            EXPECT_EQ(brushInfo.lbColor, GetSysColor(COLOR_STATIC));
            ReleaseDC(link, dc);
            linkFont = d.link.linkFont;
            linkBrush = d.link.backgroundBrush;

            // A tap on the icon shows the build information; the box stays open.
            CloseMessageBox(d.window, &buildInformation);
            SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_ICON, STN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(d.window, IDC_ABOUT_ICON)));
            // The build information box closed by OK must leave the About box itself open.
            EXPECT_TRUE(IsWindow(d.window));

            // Done ends the dialog, which produces the IDOK expected from DoModal.
            EXPECT_TRUE(TapDoneButton(d.window));
        };
        EXPECT_EQ(dialog->DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDOK);
        EXPECT_TRUE(dialog->probed);
        ASSERT_NE(linkFont, nullptr);
        ASSERT_NE(linkBrush, nullptr);
        EXPECT_NE(GetObjectType(linkFont), 0u) << "kept until the About box object goes";
    }
    EXPECT_EQ(GetObjectType(linkFont), 0u);
    EXPECT_EQ(GetObjectType(linkBrush), 0u);
    EXPECT_TRUE(buildInformation.seen);
    EXPECT_EQ(buildInformation.caption, L"Additional Information");
    EXPECT_EQ(buildInformation.text, L"Build 1003, Chip: ARM, Platform: Pocket PC");
}

TEST(AboutDialog, LinkStartsTheBrowserWithTheAddressAndKeepsNoHandle) {
    // The browser's path is root-relative: on drive C of the prefix it is C:\windows\iexplore.exe,
    // where Wine has none; the stand-in takes its place for this test.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring browser = std::wstring(windows) + L"\\iexplore.exe";
    // Stops the test if a real browser already exists at that path, so the copy below never
    // overwrites one and the cleanup never deletes one.
    ASSERT_EQ(GetFileAttributesW(browser.c_str()), INVALID_FILE_ATTRIBUTES);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring log = std::wstring(temp) + L"tallomat-browser-" +
                             std::to_wstring(GetCurrentProcessId()) + L".log";
    // A log left from an earlier run would look like a launch, so it is deleted first.
    DeleteFileW(log.c_str());
    SetEnvironmentVariableW(L"TALLOMAT_BROWSER_LOG", log.c_str());
    wchar_t oldFolder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, oldFolder);

    std::unique_ptr<About> dialog(MakeAbout());
    std::wstring address;
    DWORD handlesBefore = 0, handlesAfterMissing = 0, handlesAfterLaunch = 0;
    dialog->probe = [&](About& d) {
        address = ItemText(d.window, IDC_ABOUT_LINK);
        HWND link = GetDlgItem(d.window, IDC_ABOUT_LINK);
        auto click = [&] {
            SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED),
                         reinterpret_cast<LPARAM>(link));
        };
        // No browser: nothing is shown, nothing waits.
        SetCurrentDirectoryW(windows);
        // One click before measuring, so any handle opened once by the first attempt is already
        // part of the baseline.
        click();
        handlesBefore = HandleCount();
        click();
        handlesAfterMissing = HandleCount();
        EXPECT_EQ(GetFileAttributesW(log.c_str()), INVALID_FILE_ATTRIBUTES);

        // With TRUE the copy fails if the file exists. The earlier assertion has made sure it does
        // not.
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"dialogs_browser_stand_in.exe").c_str(),
                              browser.c_str(), TRUE));
        click();
        handlesAfterLaunch = HandleCount();
        EXPECT_TRUE(IsWindow(d.window));
        // Other notifications of the link do nothing.
        SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_DBLCLK),
                     reinterpret_cast<LPARAM>(link));
        // Posted rather than sent, so the dialog closes only after the probe has returned to its
        // message loop.
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog->DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDOK);
    SetCurrentDirectoryW(oldFolder);

    std::wstring recorded;
    for (int i = 0; i < 200 && recorded.empty(); ++i) {
        recorded = ReadLog(log);
        if (recorded.empty()) Sleep(25);
    }
    // Once the stand-in has written, it can be removed.
    for (int i = 0; i < 200 && !DeleteFileW(browser.c_str()); ++i) Sleep(25);
    DeleteFileW(log.c_str());

    EXPECT_FALSE(address.empty());
    ASSERT_FALSE(recorded.empty()) << "the browser was not started";
    // Exactly one line means neither the two clicks without a browser nor the STN_DBLCLK started
    // anything.
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), L'\n'), 1) << "one start only";
    const std::wstring tail = L" " + address + L"\n";
    ASSERT_GE(recorded.size(), tail.size());
    EXPECT_EQ(recorded.substr(recorded.size() - tail.size()), tail);
    EXPECT_NE(recorded.find(L"iexplore.exe"), std::wstring::npos);
    ASSERT_GT(handlesBefore, 0u);
    EXPECT_EQ(handlesAfterMissing, handlesBefore);
    EXPECT_EQ(handlesAfterLaunch, handlesBefore) << "no process handle kept";
}
