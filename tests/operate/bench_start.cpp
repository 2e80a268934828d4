// Process start to the first painted panel with six counters, against a program that shows an
// empty window and ends at its first paint, alternating in the same run.
#include <string>
#include <vector>

#include "support/bench_common.h"
#include "counters/counter_store.h"

namespace {

const std::wstring kMediaFolder = L"" TALLOMAT_MEDIA_DIR;
const wchar_t kSettingsKey[] = L"Software\\Apps\\Quillon Software Tallomat";
const int kRuns = 15;

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// Milliseconds from CreateProcess to the program's end; negative when it did not start.
double TimeRun(const std::wstring& program) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    const double start = NowMs();
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, 30000);
    const double elapsed = NowMs() - start;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

}  // namespace

int main() {
    // The shipped skins, and six counters with pictures in the program's own store.
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        printf("bench_start: no settings key\n");
        return 1;
    }
    RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMediaFolder.c_str()),
                   static_cast<DWORD>((kMediaFolder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    OpenCounterStore(nullptr);
    const wchar_t* pictures[] = {L"Grave.gif", L"apple.bmp", L"cup.jpg",
                                 L"drop.bmp",  L"star.bmp",  L"sun.jpg"};
    DWORD records = 0;
    CountCounters(&records);
    for (DWORD i = records; i < 6; ++i)
        AddCounter((L"Counter " + std::to_wstring(i)).c_str(), pictures[i], L"");
    DWORD shown = 0;
    CountShownCounters(&shown);
    if (shown != 6) {
        printf("bench_start: %lu counters shown instead of 6\n", shown);
        return 1;
    }
    CloseCounterStore();  // each started program opens the store alone

    const std::wstring tallomat = Beside(L"start_child.exe");
    const std::wstring empty = Beside(L"empty_window.exe");
    // Once each first, so that both start from warm caches.
    if (TimeRun(tallomat) < 0 || TimeRun(empty) < 0) {
        printf("bench_start: the programs did not start\n");
        return 1;
    }
    std::vector<double> tallomatTimes, emptyTimes;
    for (int i = 0; i < kRuns; ++i) {
        tallomatTimes.push_back(TimeRun(tallomat));
        emptyTimes.push_back(TimeRun(empty));
    }
    const double program = Percentile(tallomatTimes, 0.5);
    const double baseline = Percentile(emptyTimes, 0.5);
    printf("empty window, start to first paint and end: median %.1f ms\n", baseline);
    printf("Tallomat, six counters, start to first painted panel and end: median %.1f ms\n",
           program);
    PrintResult("start_vs_empty_window", program / baseline, 2);
    return 0;
}
