// WriteCounterValue against the bare cost of its durability on the same disk, measured in the
// same run: the same bytes written in place into a file of the store's size and flushed (the
// floor), and the rewrite beside the file and move over it that every write cost before the
// journal. Then the cost of the write that finds the journal full and folds it, and of opening
// a store whose journal is full.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "pocketpc/object_store_file.h"
#include "store_test_support.h"
#include "support/bench_common.h"

namespace {

const int kWrites = 10000;
const int kRounds = 10;  // store and floors alternate, so that drift of the disk hits all
const int kFolds = 20;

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
    double max;
};

Summary Summarise(std::vector<LONGLONG> samples) {
    std::sort(samples.begin(), samples.end());
    return {Microseconds(samples[samples.size() / 2]),
            Microseconds(samples[samples.size() * 99 / 100]), Microseconds(samples.back())};
}

void Print(const char* what, const Summary& s) {
    printf("%-46s median %8.1f us   p99 %8.1f us\n", what, s.median, s.p99);
}

// Writes the bytes to a new file beside `path`, flushes it and moves it over `path`.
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

bool Journal(const std::wstring& folder, JournalState* journal) {
    DatabaseImage image;
    return LoadDatabaseFile(CounterStoreFile(folder), &image, journal) == 0;
}

// Opens the counter database on a handle of its own and closes it again.
LONGLONG TimeOpen() {
    CEGUID volume;
    CREATE_SYSTEMGUID(&volume);
    WCHAR name[CEDB_MAXDBASENAMELEN];
    lstrcpynW(name, kCounterDatabaseName, CEDB_MAXDBASENAMELEN);
    CEOID oid = 0;
    LONGLONG start = Now();
    HANDLE db = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
    LONGLONG time = Now() - start;
    if (db == INVALID_HANDLE_VALUE) return -1;
    CloseHandle(db);
    return time;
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

    // The bytes of one value write: the entry it leaves in the journal.
    JournalState before, after;
    if (!Journal(folder, &before) || WriteCounterValue(ids[0], records[0]) != 0 ||
        !Journal(folder, &after))
        return 1;
    std::vector<BYTE> storeBytes;
    if (!ReadFileBytes(CounterStoreFile(folder), &storeBytes)) return 1;
    const DWORD entrySize = after.used - before.used;
    const std::vector<BYTE> entry(storeBytes.begin() + after.start + before.used,
                                  storeBytes.begin() + after.start + after.used);
    // What every write rewrote before the journal: all records, without a journal.
    DatabaseImage image;
    JournalState unused;
    if (LoadDatabaseFile(CounterStoreFile(folder), &image, &unused) != 0) return 1;
    const std::vector<BYTE> rewriteBytes = SerializeDatabase(image, 0, 0, &unused);

    const std::wstring floorPath = folder + L"floor.bin";
    const std::wstring rewritePath = folder + L"rewrite.bin";
    if (!WriteFileBytes(floorPath, storeBytes)) return 1;
    HANDLE inPlace = CreateFileW(floorPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (inPlace == INVALID_HANDLE_VALUE) return 1;
    DWORD floorAt = 0;
    auto floorWrite = [&] {
        OVERLAPPED at = {};
        at.Offset = after.start + floorAt;
        floorAt = floorAt + 2 * entrySize <= after.capacity ? floorAt + entrySize : 0;
        DWORD written;
        return WriteFile(inPlace, entry.data(), entrySize, &written, &at) &&
               FlushFileBuffers(inPlace);
    };

    std::vector<LONGLONG> store, floor, rewrite;
    int k = 0;
    for (int warm = 0; warm < 200; ++warm) {
        records[0].value = static_cast<SHORT>(warm);
        WriteCounterValue(ids[0], records[0]);
        floorWrite();
        ReplaceFile(rewritePath, rewriteBytes);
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
            if (!floorWrite()) return 1;
            floor.push_back(Now() - start);
        }
        for (int i = 0; i < kWrites / kRounds; ++i) {
            LONGLONG start = Now();
            if (!ReplaceFile(rewritePath, rewriteBytes)) return 1;
            rewrite.push_back(Now() - start);
        }
    }
    CloseHandle(inPlace);

    Summary s = Summarise(store), f = Summarise(floor), w = Summarise(rewrite);
    printf(
        "store file: %u bytes with a journal of %u; %u bytes per value write; records "
        "alone %u bytes; %d writes each\n",
        static_cast<unsigned>(storeBytes.size()), static_cast<unsigned>(after.capacity),
        static_cast<unsigned>(entrySize), static_cast<unsigned>(rewriteBytes.size()), kWrites);
    Print("WriteCounterValue", s);
    Print("floor: same bytes in place + flush", f);
    Print("rewrite beside + flush + move (before journal)", w);
    PrintResult("write_median_vs_inplace_floor", s.median / f.median, 2);
    PrintResult("write_p99_vs_inplace_floor_p99", s.p99 / f.p99, 2);
    PrintResult("write_median_vs_rewrite", s.median / w.median, 1.5);
    PrintResult("write_p99_vs_2ms", s.p99 / 2000, 1);

    // Folds: fill the journal to the last entry that fits, open it, then the write that folds.
    std::vector<LONGLONG> folds, fullOpens, emptyOpens;
    for (int fold = 0; fold < kFolds; ++fold) {
        JournalState journal;
        if (!Journal(folder, &journal)) return 1;
        for (DWORD left = (journal.capacity - journal.used) / entrySize; left > 0; --left, ++k) {
            records[k % 6].value = static_cast<SHORT>(k % 19999 - 9999);
            if (WriteCounterValue(ids[k % 6], records[k % 6]) != 0) return 1;
        }
        if (!Journal(folder, &journal) || journal.capacity - journal.used >= entrySize) return 1;
        LONGLONG open = TimeOpen();
        if (open < 0) return 1;
        fullOpens.push_back(open);

        records[k % 6].value = static_cast<SHORT>(k % 19999 - 9999);
        LONGLONG start = Now();
        if (WriteCounterValue(ids[k % 6], records[k % 6]) != 0) return 1;
        folds.push_back(Now() - start);
        ++k;
        if (!Journal(folder, &journal) || journal.used != 0) return 1;
        open = TimeOpen();
        if (open < 0) return 1;
        emptyOpens.push_back(open);
    }
    Summary fo = Summarise(folds), full = Summarise(fullOpens), empty = Summarise(emptyOpens);
    printf("fold (the write that finds the journal full), %d folds: median %.1f us, max %.1f us\n",
           kFolds, fo.median, fo.max);
    printf("open with a full journal (%u value writes): median %.1f us, max %.1f us\n",
           static_cast<unsigned>(after.capacity / entrySize), full.median, full.max);
    printf("open with an empty journal: median %.1f us, max %.1f us\n", empty.median, empty.max);

    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
    return 0;
}
