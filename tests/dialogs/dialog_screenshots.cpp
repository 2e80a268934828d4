// Pictures of the About box, the hardware buttons dialog, the skin chooser, and the panel before
// and after a skin change (to Ember, then to Paper), and a counter's history, for the README: run
// in a 240 x 320 virtual screen, it drives the real main window and captures that screen into the
// .bmp files named on its command line (panel, about, buttons, skins, panel in Ember, panel in
// Paper, history).
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "counters/counter_history.h"
#include "counters/counter_store.h"
#include "pocketpc/aygshell.h"
#include "resource.h"
#include "shell/application.h"
#include "support/screen_capture.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "views/hardware_buttons_dialog.h"

namespace {

const int kShots = 7;
std::wstring shots[kShots];
HWND frame = nullptr;
std::function<void(HWND)> onDialog;

// Sends `command` to `target`; `act` runs on the dialog it opens once that is up.
void RunDialog(HWND target, WORD command, std::function<void(HWND)> act) {
    onDialog = std::move(act);
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND dialog = GetActiveWindow();
        if (!dialog || dialog == frame || !IsWindowVisible(dialog)) return;
        KillTimer(nullptr, timer);
        PumpForPaint();
        onDialog(dialog);
    });
    SendMessageW(target, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpForPaint();
}

void AddButton(int number) {
    std::wstring subkey = std::wstring(kButtonKeyTable) + L"\\40C" + std::to_wstring(number);
    std::wstring name = L"Button " + std::to_wstring(number);
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring icon = std::wstring(program) + L",-" + std::to_wstring(IDI_BUTTON);
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"Icon", 0, REG_SZ, reinterpret_cast<const BYTE*>(icon.c_str()),
                   static_cast<DWORD>((icon.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void AddCounter(LPCWSTR name, SHORT value, LPCWSTR image, BYTE key) {
    DWORD shown = 0;
    CountShownCounters(&shown);
    ::AddCounter(name, image, L"");
    CounterRecord record;
    CEOID id = 0;
    if (ReadCounterAt(static_cast<WORD>(shown), &record, &id) != 0) return;
    record.value = value;
    record.hardwareKey = key;
    WriteCounter(id, record, record.position, FALSE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    if (__argc < 1 + kShots) return 2;
    for (int i = 0; i < kShots; ++i) shots[i] = __wargv[1 + i];
    Application application(instance, nullptr, SW_SHOW);
    application.DeleteValue(L"SkinFile");
    for (int number = 1; number <= 4; ++number) AddButton(number);

    // Two counters, one bound to button 2, in a store of this run's own.
    UseMediaAndEmptyStore(application, L"" TALLOMAT_MEDIA_DIR, L"tallomat-dialog-screenshots");
    AddCounter(L"Cups", 12, L"cup.jpg", 0);
    AddCounter(L"Laps", 7, L"sun.jpg", 0xC2);

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    WindowBase* main =
        TheMainFrameClass.Create(0, L"Tallomat", WS_CLIPCHILDREN, work.left, work.top,
                                 work.right - work.left, work.bottom - work.top - MENU_BAR_HEIGHT,
                                 nullptr, nullptr, instance, &application.createParams);
    if (!main) return 1;
    frame = main->window;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    PumpForPaint();
    bool ok = CaptureScreen(shots[0]);

    RunDialog(frame, IDM_ABOUT, [&](HWND about) {
        ok = CaptureScreen(shots[1]) && ok;
        PostMessageW(about, WM_COMMAND, IDOK, 0);
    });
    RunDialog(frame, IDM_HARDWARE_BUTTONS, [&](HWND buttons) {
        ok = CaptureScreen(shots[2]) && ok;
        PostMessageW(buttons, WM_COMMAND, IDCANCEL, 0);
    });
    RunDialog(frame, IDM_SKINS, [&](HWND skins) {
        HWND list = GetDlgItem(skins, IDC_SKIN_FILES);
        SendMessageW(list, CB_SETCURSEL, 0, 0);  // the first in the list: ember.ini
        SendMessageW(skins, WM_COMMAND, MAKEWPARAM(IDC_SKIN_FILES, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
        PumpForPaint();
        ok = CaptureScreen(shots[3]) && ok;
        PostMessageW(skins, WM_COMMAND, IDOK, 0);
    });
    ok = CaptureScreen(shots[4]) && ok;
    RunDialog(frame, IDM_SKINS, [&](HWND skins) {
        HWND list = GetDlgItem(skins, IDC_SKIN_FILES);
        SendMessageW(list, CB_SETCURSEL, 1, 0);  // the second in the list: paper.ini
        SendMessageW(skins, WM_COMMAND, MAKEWPARAM(IDC_SKIN_FILES, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
        PostMessageW(skins, WM_COMMAND, IDOK, 0);
    });
    ok = CaptureScreen(shots[5]) && ok;

    // Two weeks of counting cups, and the history view of that counter.
    CounterPane* cups = static_cast<MainFrame*>(main)->panes[0];
    if (!cups) return 1;
    const DWORD now = HistoryTimeNow();
    const int perDay[14] = {3, 5, 2, 0, 4, 6, 3, 1, 0, 5, 7, 4, 2, 3};
    SHORT value = 0;
    for (int day = 0; day < 14; ++day)
        for (int k = 0; k < perDay[day]; ++k) {
            const SHORT before = value;
            value = static_cast<SHORT>(value + ((day + k) % 6 == 5 ? -1 : 1));
            const DWORD time = now - (13 - day) * 86400u - (perDay[day] - k) * 1500u;
            RecordCounterChangeAt(cups->counterId, time, before, value);
        }
    RunDialog(cups->window, IDM_HISTORY, [&](HWND history) {
        ok = CaptureScreen(shots[6]) && ok;
        PostMessageW(history, WM_COMMAND, IDOK, 0);
    });

    // The next start finds the default skin again.
    application.DeleteValue(L"SkinFile");
    DestroyWindow(frame);
    return ok ? 0 : 1;
}
