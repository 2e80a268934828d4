// Pictures of the counter list and the properties dialog for the README: run in a 240 x 320
// virtual screen, it captures that screen into the two .bmp files named on its command line.
#include <windows.h>

#include <string>

#include "counters/counter_store.h"
#include "pocketpc/aygshell.h"
#include "resource.h"
#include "shell/application.h"
#include "support/screen_capture.h"
#include "views/counter_list_window.h"
#include "views/counter_properties_dialog.h"

namespace {

// File scope because the timer callback CaptureDialog needs the dialog path.
std::wstring listShot, dialogShot;
// Set by AddCounter for the counter named Cups; the properties dialog opens on it.
CEOID cupsId = 0;

void AddCounter(LPCWSTR name, SHORT value, WORD position, LPCWSTR image, LPCWSTR sound) {
    DWORD shown = 0;
    // The shown counters are counted first, because the new counter is read back at that index.
    CountShownCounters(&shown);
    ::AddCounter(name, image, sound);
    CounterRecord record;
    CEOID id = 0;
    // If the read fails, the counter keeps the values AddCounter gave it and cupsId is not set.
    if (ReadCounterAt(static_cast<WORD>(shown), &record, &id) != 0) return;
    record.value = value;
    record.position = position;
    WriteCounter(id, record, position, FALSE);
    if (wcscmp(name, L"Cups") == 0) cupsId = id;
}

void CALLBACK CaptureDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Counter Edit");
    // Called every 50 ms until the dialog is visible.
    if (!dialog || !IsWindowVisible(dialog)) return;
    // The timer is killed first so that the screen is captured only once.
    KillTimer(nullptr, timer);
    PumpForPaint();
    CaptureScreen(dialogShot);
    // Cancel is posted and ends DoModal in wWinMain once this callback returns.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // Exits with 2 unless both output paths are given.
    if (__argc < 3) return 2;
    listShot = __wargv[1];
    dialogShot = __wargv[2];
    Application application(instance, nullptr, SW_SHOW);
    // Four counters, one of them not shown, in a store of this run's own.
    UseMediaAndEmptyStore(application, L"" TALLOMAT_MEDIA_DIR, L"tallomat-screenshots");
    AddCounter(L"Cups", 12, 0, L"cup.jpg", L"click.wav");
    AddCounter(L"Laps", -3, 1, L"", L"");
    AddCounter(L"Pages", 240, 2, L"", L"");
    AddCounter(L"Steps", 9999, kNotShownPosition, L"", L"");

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int width = work.right - work.left, height = work.bottom - work.top - MENU_BAR_HEIGHT;
    HWND frame = CreateWindowExW(0, L"STATIC", L"Tallomat", WS_POPUP | WS_VISIBLE, work.left,
                                 work.top, width, height, nullptr, nullptr, instance, nullptr);
    SHMENUBARINFO bar = {SHMENUBARINFO_NOCOLOR_SIZE, frame, 0, IDR_MAIN_MENU, instance};
    SHCreateMenuBar(&bar);
    TheCounterListClass.Create(0, L"Counter List", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                               frame, nullptr, instance, nullptr);
    PumpForPaint();
    bool ok = CaptureScreen(listShot);

    CounterRecord cups;
    ReadCounterById(cupsId, &cups);
    CounterPropertiesDialog dialog(&cups, cupsId, FALSE);
    // Set before DoModal, which blocks; the timer fires inside the dialog's modal loop.
    SetTimer(nullptr, 0, 50, CaptureDialog);
    dialog.DoModal(instance, frame, 0);
    DestroyWindow(frame);
    // The exit code reflects only the list capture.
    return ok ? 0 : 1;
}
