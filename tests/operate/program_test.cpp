// Tallomat.exe driven by real mouse and keyboard input: a tap counts, a hold opens the context
// menu, Ctrl+Q ends it with 0 and writes "Options", and the value survives a restart.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "counters/counter_store.h"
#include "pocketpc/object_store_file.h"
#include "support/program_runner.h"

namespace {

const wchar_t kSettingsKey[] = L"Software\\Apps\\Quillon Software Tallomat";

bool Until(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        Sleep(20);
    }
    return false;
}

// The first counter's value as the store's file holds it now, read without opening the store,
// which the running program keeps to itself.
SHORT StoredValue() {
    WCHAR folder[MAX_PATH];
    DatabaseImage image;
    JournalState journal;
    if (!GetObjectStoreFolder(folder, MAX_PATH) ||
        LoadDatabaseFile(std::wstring(folder) + L"Tallomat.cedb", &image, &journal) != 0 ||
        image.records.empty())
        return SHRT_MIN;
    for (const StoredProperty& p : image.records[0].properties) {
        if (p.id != kValueProperty) continue;
        SHORT value;
        memcpy(&value, p.data.data(), sizeof value);
        return value;
    }
    return SHRT_MIN;
}

void Mouse(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void Keys(std::initializer_list<WORD> down) {
    for (WORD key : down) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        SendInput(1, &input, sizeof input);
    }
    for (auto key = std::rbegin(down); key != std::rend(down); ++key) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &input, sizeof input);
    }
}

HWND VisibleMenu() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

// The program's window in front, and its first pane.
HWND FrontPane() {
    HWND frame = nullptr;
    Until([&] {
        frame = FindWindowW(L"Tallomat_Operate", nullptr);
        return frame && IsWindowVisible(frame);
    });
    if (!frame) return nullptr;
    SetForegroundWindow(frame);
    Until([&] { return GetForegroundWindow() == frame; });
    HWND pane = nullptr;
    Until([&] { return (pane = FindWindowExW(frame, nullptr, L"Counter", nullptr)) != nullptr; });
    return pane;
}

void PressAt(HWND pane) {
    RECT r;
    GetWindowRect(pane, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

TEST(OperateProgram, TapHoldQuitAndRestart) {
    // A first start: no counters and no settings yet.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey);
    OpenCounterStore(nullptr);
    CounterRecord sample;
    CEOID sampleId = 0;
    ASSERT_EQ(0u, ReadCounterAt(0, &sample, &sampleId));
    DeleteCounter(sampleId);
    AddBlankCounter();
    CloseCounterStore();  // the program opens it alone
    const SHORT start = StoredValue();

    auto program = std::make_unique<Program>();
    ASSERT_TRUE(program->Started());
    HWND pane = FrontPane();
    ASSERT_NE(nullptr, pane);
    PressAt(pane);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(Until([&] { return StoredValue() == start + 1; }));

    // Held down, the stylus opens the context menu and counts nothing.
    Mouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(Until([] { return VisibleMenu() != nullptr; }));
    Mouse(MOUSEEVENTF_LEFTUP);
    Keys({VK_ESCAPE});
    EXPECT_TRUE(Until([] { return VisibleMenu() == nullptr; }));
    EXPECT_EQ(start + 1, StoredValue());

    Keys({VK_CONTROL, 'Q'});
    EXPECT_EQ(0u, program->WaitForExit());
    program.reset();
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key));
    CEOID remembered = 0;
    DWORD type = 0, size = sizeof remembered;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"Options", nullptr, &type,
                                              reinterpret_cast<BYTE*>(&remembered), &size));
    RegCloseKey(key);
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    CounterRecord first;
    CEOID firstId = 0;
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    ReadCounterAt(0, &first, &firstId);
    CloseCounterStore();
    EXPECT_EQ(firstId, remembered);

    // After a restart the count goes on from the stored value.
    Program second;
    ASSERT_TRUE(second.Started());
    pane = FrontPane();
    ASSERT_NE(nullptr, pane);
    PressAt(pane);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(Until([&] { return StoredValue() == start + 2; }));
    PostMessageW(GetParent(pane), WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, second.WaitForExit());
}
