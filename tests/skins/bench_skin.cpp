// Cold Preload of the default skin for six panes, and a paint's worth of getter calls after it,
// against reading the skin file once into memory.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "skin_test_support.h"
#include "skins/image_decoder.h"
#include "skins/skin.h"
#include "support/bench_common.h"

namespace {

// The L"" prefix joins with the narrow macro string to make it a wide literal.
const std::wstring kMediaFolder = L"" TALLOMAT_MEDIA_DIR;
// The printed result is preload divided by this budget, so a value below 1 means within budget; a
// 15 ms preload gives 0.75.
const double kPreloadBudgetMs = 20.0;

template <typename Work>
double Median(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    return Percentile(times, 0.5);
}

// Reads the file in 8 KB pieces and returns the bytes read, or 0 if it will not open; this is the
// baseline, the least any load of the skin file can cost.
size_t ReadWhole(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char buffer[8192];
    DWORD read = 0;
    size_t total = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) total += read;
    CloseHandle(file);
    return total;
}

void Paint(Skin& skin, HDC dc, int panes) {
    skin.Background();
    skin.UndoRect();
    for (int i = 0; i < panes; ++i) {
        skin.CounterRect(i);
        skin.TextRect(i);
        skin.ButtonFace(i);
        skin.ValueFont(dc);
        skin.ValueFontColor();
        skin.ActiveMarker();
        skin.StackValueIcon();
        skin.NameFont(dc);
        skin.NameFontColor();
        skin.StackNameIcon();
        skin.LockMarker();
        skin.IncrementMarker();
        skin.DecrementMarker();
    }
}

}  // namespace

int main() {
    TestApplication settings;
    settings.Set(L"Path", kMediaFolder);
    TestWindow frame;
    const int panes = 6;

    double start = NowMs();
    Skin skin(frame.window, panes, settings.application);
    double first = NowMs() - start;
    // Face 5 belongs to the sixth pane; if it is null the skin did not load and none of the
    // figures would mean anything.
    if (skin.ButtonFace(5) == nullptr) {
        printf("bench_skin: the default skin did not load from %ls\n", skin.FilePath());
        return 1;
    }
    size_t bytes = ReadWhole(skin.FilePath());

    const int runs = 30;
    double readOnce = Median(runs * 10, [&] { ReadWhole(skin.FilePath()); });
    std::vector<double> preloads;
    for (int i = 0; i < runs; ++i) {
        // Clear before each run, so every Preload is cold; with 30 sorted runs the median is at
        // index 15.
        skin.Clear();
        double at = NowMs();
        skin.Preload(panes);
        preloads.push_back(NowMs() - at);
    }
    std::sort(preloads.begin(), preloads.end());
    double preload = preloads[preloads.size() / 2];
    HDC dc = GetDC(frame.window);
    // Paint only calls getters, timing what they cost once Preload has run.
    double paint = Median(runs * 10, [&] { Paint(skin, dc, panes); });
    ReleaseDC(frame.window, dc);
    // Where a cold Preload spends its time: one lookup, one decoded face.
    double lookup = Median(runs * 10, [&] {
        char text[128];
        ReadProfileString("SmallView", "NameFontColor", "", text, sizeof text, skin.FilePath());
    });
    std::wstring face = skin.SkinsFolder() + std::wstring(L"water_small1.bmp");
    std::wstring back = skin.SkinsFolder() + std::wstring(L"water_back.bmp");
    double decodeFace = Median(runs, [&] {
        HBITMAP bitmap = nullptr;
        DecodeImageFile(frame.window, face.c_str(), &bitmap);
        DeleteObject(bitmap);
    });
    double decodeBack = Median(runs, [&] {
        HBITMAP bitmap = nullptr;
        DecodeImageFile(frame.window, back.c_str(), &bitmap);
        DeleteObject(bitmap);
    });
    // The count taken before and after one cold Preload gives the number of file lookups it makes.
    unsigned long opens = ProfileOpenCount();
    skin.Clear();
    skin.Preload(panes);
    opens = ProfileOpenCount() - opens;

    printf("skin file: %zu bytes, read once into memory: %.3f ms (baseline)\n", bytes, readOnce);
    printf("first Preload in the process (with the decoder's start-up): %.2f ms\n", first);
    printf(
        "cold Preload, six panes: median %.2f ms = %.1f x baseline, fastest %.2f ms "
        "(%lu file lookups; target < 20 ms)\n",
        preload, preload / readOnce, preloads.front(), opens);
    printf(
        "  of which: one lookup %.3f ms, one small face decoded %.2f ms, the background %.2f ms\n",
        lookup, decodeFace, decodeBack);
    printf("paint's worth of getters after it: %.4f ms = %.3f x baseline\n", paint,
           paint / readOnce);
    // The compared figure: the cold Preload against its budget of 20 ms.
    const double ratio = preload / kPreloadBudgetMs;
    PrintResult("skin_cold_preload_vs_20ms", ratio, 1);
    return 0;
}
