// A tap on a pane, button down and up through the message queue, until the value is stored and
// the pane repainted; against the cheapest durable write of the store's bytes plus one copy of a
// pane-sized bitmap to the screen, in the same run.
#include <string>

#include "support/bench_common.h"
#include "counters/counter_store.h"
#include "pocketpc/aygshell.h"
#include "counters/store_test_support.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "skins/skin.h"
#include "skins/skin_test_support.h"

namespace {

const std::wstring kMediaFolder = L"" TALLOMAT_MEDIA_DIR;
const int kTaps = 2000;
const double kFrameMs = 16.0;

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Write the bytes in place and flush, then one pane-sized copy to the pane's screen area.
double FloorOnce(HANDLE file, const std::vector<BYTE>& bytes, HWND pane, HDC memory, SIZE size) {
    const double start = NowMs();
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file);
    HDC dc = GetDC(pane);
    BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ReleaseDC(pane, dc);
    GdiFlush();
    return NowMs() - start;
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
    ReadCounterAt(0, &record, &id);
    DeleteCounter(id);
    AddCounter(L"Taps", L"apple.bmp", L"");

    ApplicationBase::CreateParams params = {nullptr, &settings.application};
    auto* frame = static_cast<MainFrame*>(
        TheMainFrameClass.Create(0, L"Tallomat", WS_CLIPCHILDREN, 0, 0, 240, 294, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), &params));
    if (!frame || !frame->panes[0]) {
        printf("bench_tap: no pane (frame %p, %d shown)\n", static_cast<void*>(frame),
               frame ? frame->count : -1);
        return 1;
    }
    ShowWindow(frame->window, SW_SHOW);
    UpdateWindow(frame->window);
    Pump();
    CounterPane* pane = frame->panes[0];
    HWND paneWindow = pane->window;

    // The floor: the store's own bytes, written in place into a file beside it.
    std::vector<BYTE> bytes;
    ReadFileBytes(CounterStoreFile(folder), &bytes);
    std::wstring floorPath = folder + L"floor.bin";
    HANDLE file = CreateFileW(floorPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    RECT client;
    GetClientRect(paneWindow, &client);
    SIZE size = {client.right, client.bottom};
    HDC screen = GetDC(paneWindow);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(paneWindow, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Taps and floors alternate, so that both meet the same load of the machine.
    std::vector<double> taps, floors;
    for (int i = 0; i < kTaps; ++i) {
        floors.push_back(FloorOnce(file, bytes, paneWindow, memory, size));
        const SHORT before = pane->counter.value;
        const double start = NowMs();
        PostMessageW(paneWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        Pump();
        GdiFlush();
        taps.push_back(NowMs() - start);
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
    const double paint = medianOf(200, [&] {
        RedrawWindow(paneWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
    });
    const double gesture = medianOf(200, [&] {
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        SHRGINFO info = {sizeof info, paneWindow, {20, 20}, SHRG_RETURNCMD};
        SHRecognizeGesture(&info);
    });

    const double handler = medianOf(200, [&] {
        PostMessageW(paneWindow, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        SendMessageW(paneWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        ValidateRect(paneWindow, nullptr);
    });

    const double median = Percentile(taps, 0.5);
    const double p99 = Percentile(taps, 0.99);
    const double floor = Percentile(floors, 0.5);
    printf("store file: %zu bytes; pane %ld x %ld\n", bytes.size(), size.cx, size.cy);
    printf("floor (write in place + flush, one pane-sized copy): median %.3f ms\n", floor);
    printf("tap until stored and repainted, %d taps: median %.3f ms, 99th percentile %.3f ms\n",
           kTaps, median, p99);
    printf(
        "  of which: store write %.3f ms, pane paint %.3f ms, gesture %.3f ms; the whole "
        "button-down handler %.3f ms (medians)\n",
        write, paint, gesture, handler);
    PrintResult("tap_median_vs_floor", median / floor, 2);
    PrintResult("tap_p99_vs_16ms_frame", p99 / kFrameMs, 1);

    DestroyWindow(frame->window);
    Pump();
    OpenCounterStore(nullptr);
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
    return 0;
}
