// What a full history costs: the bytes of its database file with six counters of 1,000 changes,
// the time to read it all at the first use, a flush of one change, and a flush that finds the
// journal full and writes the whole file anew (a fold).
#include <string>
#include <vector>

#include "counters/counter_history.h"
#include "store_test_support.h"
#include "support/bench_common.h"

namespace {
const CEOID kCounters = 6;
const int kFlushes = 400;

DWORD FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}
}  // namespace

int main() {
    std::wstring folder = MakeTestFolder(L"bench-history");
    SetObjectStoreFolder(folder.c_str());
    const std::wstring file = folder + L"Tallomat History.cedb";
    DWORD time = 1000;
    for (CEOID counter = 1; counter <= kCounters; ++counter)
        for (size_t i = 0; i < kMaxHistoryEntries; ++i)
            RecordCounterChangeAt(counter, ++time, static_cast<SHORT>(i),
                                  static_cast<SHORT>(i + 1));
    if (CloseCounterHistory() != 0) {
        printf("bench_counter_history: the history was not written\n");
        return 1;
    }
    const DWORD fullSize = FileSize(file);

    std::vector<double> loads;
    for (int i = 0; i < 20; ++i) {
        const double start = NowMs();
        OpenCounterHistory();
        loads.push_back(NowMs() - start);
        CloseCounterHistory();
    }

    // One change of a full counter and its flush: the newest chunk written, the oldest cut.
    std::vector<double> appends, folds;
    DWORD foldedSize = 0;
    OpenCounterHistory();
    for (int i = 0; i < kFlushes; ++i) {
        RecordCounterChangeAt(1 + i % kCounters, ++time, 1, 2);
        const DWORD before = FileSize(file);
        const double start = NowMs();
        if (FlushCounterHistory() != 0) {
            printf("bench_counter_history: flush %d failed\n", i);
            return 1;
        }
        const double took = NowMs() - start;
        // A fold writes the file anew with an empty journal: its size changes.
        const DWORD after = FileSize(file);
        (after != before ? folds : appends).push_back(took);
        if (after != before) foldedSize = after;
    }
    std::vector<HistoryEntry> entries;
    ReadCounterHistory(1, &entries);
    CloseCounterHistory();
    if (entries.size() != kMaxHistoryEntries || folds.empty()) {
        printf("bench_counter_history: %zu entries kept, %zu folds\n", entries.size(),
               folds.size());
        return 1;
    }

    printf(
        "full history, %lu counters x %zu changes of %zu bytes: file %lu bytes (%lu bytes of "
        "it journal room)\n",
        kCounters, kMaxHistoryEntries, sizeof(HistoryEntry), fullSize, kDefaultJournalSize);
    printf("after a fold: file %lu bytes (the whole history in its base, the journal room empty)\n",
           foldedSize);
    printf("first use (read every chunk): median %.3f ms\n", Percentile(loads, 0.5));
    printf("flush of one change into the journal: median %.3f ms, %zu flushes\n",
           Percentile(appends, 0.5), appends.size());
    printf("flush that folds (the whole file written anew): median %.3f ms, %zu folds\n",
           Percentile(folds, 0.5), folds.size());
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
    return 0;
}
