// WriteCounterValue against the bare cost of the same durability on the same disk: a file of
// the store's size written, flushed and moved over its old copy, as the store does.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "store_test_support.h"

namespace {

const int kWrites = 10000;
const int kRounds = 10;  // store and floor alternate, so that drift of the disk hits both

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double Microseconds(LONGLONG ticks) {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    return ticks * 1e6 / frequency.QuadPart;
}

struct Summary {
    double median;
    double p99;
};

Summary Summarise(std::vector<LONGLONG> samples) {
    std::sort(samples.begin(), samples.end());
    return {Microseconds(samples[samples.size() / 2]),
            Microseconds(samples[samples.size() * 99 / 100])};
}

// Writes a file of `size` bytes beside `path`, flushes it and moves it over `path`.
bool ReplaceFile(const std::wstring& path, const std::vector<BYTE>& bytes) {
    std::wstring temp = path + L".new";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok && MoveFileExW(temp.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

int main() {
    std::wstring folder = MakeTestFolder(L"bench");
    SetObjectStoreFolder(folder.c_str());
    if (OpenCounterStore(nullptr) != 0) return 1;
    for (int i = 1; i < 6; ++i) {
        std::wstring n = std::to_wstring(i);
        if (AddCounter((L"Counter " + n).c_str(), (L"Picture " + n + L".gif").c_str(),
                       (L"Sound " + n + L".wav").c_str()) != 0)
            return 1;
    }
    CounterRecord records[6];
    CEOID ids[6];
    for (WORD i = 0; i < 6; ++i)
        if (ReadCounterAt(i, &records[i], &ids[i]) != 0) return 1;

    std::vector<BYTE> storeBytes;
    if (!ReadFileBytes(CounterStoreFile(folder), &storeBytes)) return 1;
    const std::wstring floorPath = folder + L"floor.bin";
    const std::wstring inPlacePath = folder + L"inplace.bin";
    HANDLE inPlace = CreateFileW(inPlacePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inPlace == INVALID_HANDLE_VALUE) return 1;

    std::vector<LONGLONG> store, floor, rewrite;
    int k = 0;
    for (int warm = 0; warm < 200; ++warm) {
        records[0].value = static_cast<SHORT>(warm);
        WriteCounterValue(ids[0], records[0]);
        ReplaceFile(floorPath, storeBytes);
    }
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kWrites / kRounds; ++i, ++k) {
            CounterRecord& r = records[k % 6];
            r.value = static_cast<SHORT>(k % 19999 - 9999);
            LONGLONG start = Now();
            if (WriteCounterValue(ids[k % 6], r) != 0) return 1;
            store.push_back(Now() - start);
        }
        for (int i = 0; i < kWrites / kRounds; ++i) {
            LONGLONG start = Now();
            if (!ReplaceFile(floorPath, storeBytes)) return 1;
            floor.push_back(Now() - start);
        }
        for (int i = 0; i < kWrites / kRounds / 4; ++i) {
            LONGLONG start = Now();
            DWORD written;
            SetFilePointer(inPlace, 0, nullptr, FILE_BEGIN);
            if (!WriteFile(inPlace, storeBytes.data(), static_cast<DWORD>(storeBytes.size()),
                           &written, nullptr) ||
                !FlushFileBuffers(inPlace))
                return 1;
            rewrite.push_back(Now() - start);
        }
    }
    CloseHandle(inPlace);

    Summary s = Summarise(store), f = Summarise(floor), w = Summarise(rewrite);
    printf("store file: %u bytes, %d writes each\n", static_cast<unsigned>(storeBytes.size()),
           kWrites);
    printf("WriteCounterValue           median %8.1f us   p99 %8.1f us\n", s.median, s.p99);
    printf("floor (write+flush+replace) median %8.1f us   p99 %8.1f us\n", f.median, f.p99);
    printf("(in-place write+flush       median %8.1f us   p99 %8.1f us, for reference)\n", w.median,
           w.p99);
    printf("ratio to floor: median %.2fx, p99 %.2fx (target <= 1.5x)\n", s.median / f.median,
           s.p99 / f.p99);
    printf("p99 %.2f ms (target < 2 ms): %s; median ratio %s\n", s.p99 / 1000,
           s.p99 < 2000 ? "met" : "MISSED", s.median / f.median <= 1.5 ? "met" : "MISSED");

    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
    return 0;
}
