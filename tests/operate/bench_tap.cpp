// A tap on a pane, button down and up through the message queue, until the value is stored, its
// history entry kept and the pane repainted; against the floor of any Win32 program, in the same
// run: a bare window of the pane's size that gets the same posted button-down and button-up and,
// on them, writes the same journal entry in place with one flush and copies one pane-sized
// bitmap to the screen, in the paint cycle that any window shows a change with.
#include <string>

#include "support/bench_common.h"
#include "counters/counter_store.h"
#include "counters/counter_history.h"
#include "pocketpc/aygshell.h"
#include "pocketpc/object_store_file.h"
#include "counters/store_test_support.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "skins/skin.h"
#include "skins/skin_test_support.h"

namespace {

// The TALLOMAT_MEDIA_DIR macro is joined to an empty wide literal, which makes it a wide string
// literal.
const std::wstring kMediaFolder = L"" TALLOMAT_MEDIA_DIR;
// The stored value is later checked against this count, so each tap must add exactly one.
const int kTaps = 2000;
// Frame budget in milliseconds; the tap's 99th percentile is printed as a fraction of it.
const double kFrameMs = 16.0;

// Dispatches queued messages until the queue is empty; WM_QUIT is skipped so that it does not
// reach DispatchMessageW.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The floor's window: the journal entry of a value change and the bitmap it copies.
struct Floor {
    // file and offset: the store copy and the journal end the entry is rewritten at; memory and
    // size: the DC with the pane-sized bitmap; taps: count of paints.
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD offset = 0;
    std::vector<BYTE> entry;
    HDC memory = nullptr;
    SIZE size = {};
    int taps = 0;
} floorState;

// Button-down does nothing; button-up rewrites the same entry at the same offset, flushes, and
// invalidates without erase, so the same pump delivers one WM_PAINT.
LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return 0;
    case WM_LBUTTONUP: {
        DWORD written = 0;
        SetFilePointer(floorState.file, floorState.offset, nullptr, FILE_BEGIN);
        WriteFile(floorState.file, floorState.entry.data(),
                  static_cast<DWORD>(floorState.entry.size()), &written, nullptr);
        FlushFileBuffers(floorState.file);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        BitBlt(dc, 0, 0, floorState.size.cx, floorState.size.cy, floorState.memory, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        // Counted only in WM_PAINT, so a rise of exactly one per loop proves the paint ran inside
        // that pump.
        ++floorState.taps;
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    TestApplication settings;
    settings.Set(L"Path", kMediaFolder);
    std::wstring folder = MakeTestFolder(L"bench-tap");
    SetObjectStoreFolder(folder.c_str());
    OpenCounterStore(nullptr);
    // The sample counter plays a sound; the measured counter has none, as the floor has none.
    CounterRecord record;
    CEOID id = 0;
    // The record at index 0 is read only for its id, which DeleteCounter needs.
    ReadCounterAt(0, &record, &id);
    DeleteCounter(id);
    AddCounter(L"Taps", L"apple.bmp", L"");

    ApplicationBase::CreateParams params = {nullptr, &settings.application};
    auto* frame = static_cast<MainFrame*>(
        TheMainFrameClass.Create(0, L"Tallomat", WS_CLIPCHILDREN, 0, 0, 240, 294, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), &params));
    // No frame or no first pane ends the run with 1; the count is printed as -1 when there is no
    // frame.
    if (!frame || !frame->panes[0]) {
        printf("bench_tap: no pane (frame %p, %d shown)\n", static_cast<void*>(frame),
               frame ? frame->count : -1);
        return 1;
    }
    // Shown, painted and pumped first, so the pane's first paint is not timed with the first tap.
    ShowWindow(frame->window, SW_SHOW);
    UpdateWindow(frame->window);
    Pump();
    CounterPane* pane = frame->panes[0];
    HWND paneWindow = pane->window;

    // The floor: a copy of the store's file, and the journal entry that a tap's value write
    // puts into it, written at the journal's end.
    std::vector<BYTE> bytes;
    // The floor repeats the store's own write: ParseDatabase gives the journal state, an entry
    // changing the value property of the pane's counter is encoded against it, and start plus used
    // is the journal's end.
    ReadFileBytes(CounterStoreFile(folder), &bytes);
    DatabaseImage image;
    JournalState journal;
    ParseDatabase(bytes.data(), bytes.size(), &image, &journal);
    JournalEntry entry;
    entry.oid = pane->counterId;
    GetSystemTimeAsFileTime(&entry.lastModified);
    PropertyChange change;
    change.property.id = kValueProperty;
    change.property.data = {1, 0};
    entry.changes.push_back(change);
    floorState.entry = EncodeJournalEntry(entry, journal);
    floorState.offset = journal.start + journal.used;
    std::wstring floorPath = folder + L"floor.cedb";
    // The copy is written under another name so the floor's writes never reach the store the pane
    // uses.
    HANDLE file = CreateFileW(floorPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file);
    floorState.file = file;
    RECT client;
    GetClientRect(paneWindow, &client);
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    SIZE size = {client.right, client.bottom};
    WNDCLASSW floorClass = {};
    floorClass.lpfnWndProc = FloorProc;
    floorClass.hInstance = GetModuleHandleW(nullptr);
    floorClass.lpszClassName = L"TapFloor";
    RegisterClassW(&floorClass);
    RECT place;
    GetWindowRect(paneWindow, &place);
    // A borderless popup, so its client area has the pane's size; it sits 8 pixels right of the
    // pane at the same top.
    HWND floorWindow =
        CreateWindowExW(0, L"TapFloor", L"", WS_POPUP | WS_VISIBLE, place.right + 8, place.top,
                        size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The bitmap is made compatible with the pane's DC, so it has the screen's format.
    HDC screen = GetDC(paneWindow);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(paneWindow, screen);
    // old is kept so it can be selected back before the bitmap is deleted.
    HGDIOBJ old = SelectObject(memory, bitmap);
    floorState.memory = memory;
    floorState.size = size;
    // The floor window's first paint happens here and already raises taps; that is why the loop
    // reads the count afresh before each tap.
    Pump();
    // Taps and floors alternate, so that both meet the same load of the machine.
    std::vector<double> taps, floors;
    for (int i = 0; i < kTaps; ++i) {
        const int floorTaps = floorState.taps;
        double start = NowMs();
        PostMessageW(floorWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(floorWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
        // Sends any batched GDI calls to the driver before the clock is read, so the drawing
        // counts in the time.
        GdiFlush();
        floors.push_back(NowMs() - start);
        if (floorState.taps != floorTaps + 1) {
            printf("bench_tap: the floor's window missed tap %d\n", i);
            return 1;
        }
        const SHORT before = pane->counter.value;
        start = NowMs();
        PostMessageW(paneWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
        GdiFlush();
        taps.push_back(NowMs() - start);
        // A tap must change the value and leave no update region; a nonzero GetUpdateRect means
        // the repaint is still pending.
        if (pane->counter.value == before || GetUpdateRect(paneWindow, nullptr, FALSE)) {
            printf("bench_tap: tap %d did not count and paint\n", i);
            return 1;
        }
    }
    CounterRecord stored;
    ReadCounterAt(0, &stored, &id);
    if (stored.value != kTaps) {
        printf("bench_tap: %d stored after %d taps\n", stored.value, kTaps);
        return 1;
    }

    std::vector<HistoryEntry> history;
    ReadCounterHistory(pane->counterId, &history);
    // The history is capped, so after kTaps taps it must hold exactly kMaxHistoryEntries entries,
    // the last one with the final value.
    if (history.size() != kMaxHistoryEntries || history.back().value != kTaps) {
        printf("bench_tap: %zu history entries, the last %d\n", history.size(),
               history.empty() ? 0 : history.back().value);
        return 1;
    }

    DestroyWindow(floorWindow);
    // The bitmap is deselected before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    CloseHandle(file);

    // Where a tap's time goes: the store's write, the pane's paint, the gesture's wait.
    auto medianOf = [](int runs, auto work) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const double start = NowMs();
            work();
            times.push_back(NowMs() - start);
        }
        return Percentile(times, 0.5);
    };
    const double write = medianOf(200, [&] { WriteCounterValue(pane->counterId, pane->counter); });
    SHORT historyValue = 0;
    const double historyEntry = medianOf(200, [&] {
        // Each call records a change from historyValue to one more, so the entries form a chain.
        RecordCounterChange(pane->counterId, historyValue, static_cast<SHORT>(historyValue + 1));
        ++historyValue;
    });
    const double paint = medianOf(200, [&] {
        // RDW_UPDATENOW paints at once, so the time covers one whole pane paint.
        RedrawWindow(paneWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
    });
    const double gesture = medianOf(200, [&] {
        // The button-up is queued first, so the recogniser finds the release waiting and returns
        // as for a tap.
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        SHRGINFO info = {sizeof info, paneWindow, {20, 20}, SHRG_RETURNCMD};
        SHRecognizeGesture(&info);
    });

    const double handler = medianOf(200, [&] {
        // SendMessageW runs the down handler at once, with the release already queued;
        // ValidateRect drops the invalidation so no paint is timed.
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        SendMessageW(paneWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        ValidateRect(paneWindow, nullptr);
    });

    const double median = Percentile(taps, 0.5);
    const double p99 = Percentile(taps, 0.99);
    const double floor = Percentile(floors, 0.5);
    printf("store file: %zu bytes; pane %ld x %ld\n", bytes.size(), size.cx, size.cy);
    printf(
        "floor (bare window: posted down/up, journal entry of %zu bytes in place + flush, one "
        "pane-sized copy in WM_PAINT): median %.3f ms, 99th percentile %.3f ms\n",
        floorState.entry.size(), floor, Percentile(floors, 0.99));
    printf("tap until stored and repainted, %d taps: median %.3f ms, 99th percentile %.3f ms\n",
           kTaps, median, p99);
    printf(
        "  of which: store write %.3f ms, history entry %.3f ms, pane paint %.3f ms, gesture %.3f "
        "ms; the whole button-down handler %.3f ms (medians)\n",
        write, historyEntry, paint, gesture, handler);
    // Printed as ratios: tap median over floor median, and 99th percentile over one frame.
    PrintResult("tap_median_vs_floor", median / floor, 1.5);
    PrintResult("tap_p99_vs_16ms_frame", p99 / kFrameMs, 1);

    DestroyWindow(frame->window);
    Pump();
    CloseCounterHistory();
    OpenCounterStore(nullptr);
    // The store folder is reset before the test folder is removed.
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
    return 0;
}
