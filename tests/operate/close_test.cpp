// Tallomat.exe closed from outside while a dialog, a message box or a menu of it is up: what is
// up ends as its Cancel would end it, the program ends with 0 and uses nothing it deleted (the
// test run's heap checking would fault), and the store is as after Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "resource.h"
#include "support/program_runner.h"

namespace {

bool Until(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        Sleep(20);
    }
    return false;
}

// The counters' names and values as the store holds them, the store let go of afterwards so
// that the program has it to itself.
std::vector<std::wstring> StoredCounters() {
    std::vector<std::wstring> counters;
    OpenCounterStore(nullptr);
    CounterRecord record;
    CEOID id = 0;
    for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i)
        counters.push_back(std::wstring(record.name) + L" " + std::to_wstring(record.value));
    CloseCounterStore();
    return counters;
}

// Two counters, "Laps" at 5 and "Goals" at 2.
void MakeStore() {
    OpenCounterStore(nullptr);
    CounterRecord record;
    CEOID id = 0;
    while (ReadCounterAt(0, &record, &id) == 0) DeleteCounter(id);
    const struct {
        LPCWSTR name;
        SHORT value;
    } counters[] = {{L"Laps", 5}, {L"Goals", 2}};
    for (WORD i = 0; i < 2; ++i) {
        AddCounter(counters[i].name, L"", L"");
        ReadCounterAt(i, &record, &id);
        record.value = counters[i].value;
        WriteCounterValue(id, record);
    }
    CloseCounterStore();
}

struct Found {
    DWORD process;
    LPCWSTR className;
    HWND window;
};

// A visible top-level window of the process with that class, or null.
HWND WindowOf(DWORD process, LPCWSTR className) {
    Found found = {process, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* f = reinterpret_cast<Found*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            WCHAR name[32] = L"";
            GetClassNameW(window, name, 32);
            if (owner != f->process || !IsWindowVisible(window) ||
                lstrcmpW(name, f->className) != 0)
                return TRUE;
            f->window = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND DialogCaptioned(DWORD process, LPCWSTR caption) {
    HWND found = nullptr;
    Until([&] {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", caption); w;
             w = FindWindowExW(nullptr, w, L"#32770", caption)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process && IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
    });
    return found;
}

void Command(HWND window, WORD id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

struct Case {
    const char* what;
    // Opens the thing on the running program; true once it is up.
    std::function<bool(DWORD process, HWND frame, HWND pane)> open;
};

}  // namespace

TEST(CloseWithSomethingOpen, EndsItAsCancelWouldThenEndsWithZero) {
    const Case cases[] = {
        {"New's dialog",
         [](DWORD process, HWND frame, HWND) {
             Command(frame, IDM_NEW);
             return DialogCaptioned(process, L"Counter Edit") != nullptr;
         }},
        {"Properties",
         [](DWORD process, HWND, HWND pane) {
             Command(pane, IDM_PROPERTIES);
             HWND dialog = DialogCaptioned(process, L"Counter Edit");
             if (dialog) SetDlgItemTextW(dialog, IDC_COUNTER_NAME, L"Renamed");
             return dialog != nullptr;
         }},
        {"a message box over New's dialog",
         [](DWORD process, HWND frame, HWND) {
             Command(frame, IDM_NEW);
             HWND dialog = DialogCaptioned(process, L"Counter Edit");
             if (!dialog) return false;
             // OK without a name asks for one.
             PostMessageW(dialog, WM_COMMAND, IDOK, 0);
             return DialogCaptioned(process, L"Tallomat") != nullptr;
         }},
        {"the skin chooser",
         [](DWORD process, HWND frame, HWND) {
             Command(frame, IDM_SKINS);
             return DialogCaptioned(process, L"Select Skin") != nullptr;
         }},
        {"the buttons dialog",
         [](DWORD process, HWND frame, HWND) {
             Command(frame, IDM_HARDWARE_BUTTONS);
             return DialogCaptioned(process, L"Hardware Buttons") != nullptr;
         }},
        {"the About box",
         [](DWORD process, HWND frame, HWND) {
             Command(frame, IDM_ABOUT);
             return Until([&] { return WindowOf(process, L"#32770") != nullptr; });
         }},
        {"a counter's context menu",
         [](DWORD process, HWND frame, HWND pane) {
             // The stylus held down on the pane: the tap-and-hold opens the menu.
             SetForegroundWindow(frame);
             Until([&] { return GetForegroundWindow() == frame; });
             RECT r;
             GetWindowRect(pane, &r);
             // The pane must be what the screen shows there, and the pointer on it, before the
             // stylus goes down: a pointer still on its way would press elsewhere, or end the
             // hold as a tap.
             const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             if (!Until([&] { return WindowFromPoint(centre) == pane; })) return false;
             INPUT input = {};
             input.type = INPUT_MOUSE;
             input.mi.dx = MulDiv(centre.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
             input.mi.dy = MulDiv(centre.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
             input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
             SendInput(1, &input, sizeof(INPUT));
             if (!Until([&] {
                     POINT at;
                     return GetCursorPos(&at) && at.x == centre.x && at.y == centre.y;
                 }))
                 return false;
             input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
             SendInput(1, &input, sizeof(INPUT));
             bool open = Until([&] { return WindowOf(process, L"#32768") != nullptr; });
             input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
             SendInput(1, &input, sizeof(INPUT));
             return open;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeStore();
        const std::vector<std::wstring> before = StoredCounters();
        Program program;
        ASSERT_TRUE(program.Started());
        const DWORD process = GetProcessId(program.process);
        HWND frame = nullptr;
        HWND pane = nullptr;
        ASSERT_TRUE(Until([&] {
            frame = WindowOf(process, L"Tallomat_Operate");
            pane = frame ? FindWindowExW(frame, nullptr, L"Counter", nullptr) : nullptr;
            return pane != nullptr;
        }));
        ASSERT_TRUE(c.open(process, frame, pane));
        PostMessageW(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(0u, program.WaitForExit());
        EXPECT_EQ(before, StoredCounters());
    }
}
