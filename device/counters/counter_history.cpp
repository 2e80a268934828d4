/*
 * Keeps each counter's change history in memory as numbered chunks that mirror the records of a
 * database of their own, and writes them back lazily. The first call that needs the data goes
 * through EnsureOpen, which opens or creates the database and loads every chunk; nothing reads
 * `history` before that. A change is appended to its counter's newest chunk, entries beyond the
 * cap are trimmed from the oldest, and a thread timer is armed. That timer, a clear, a restore or
 * a close then runs the flush, which deletes the records of dropped chunks first and then rewrites
 * every chunk marked unsaved.
 */
#include "counters/counter_history.h"

#include <algorithm>
#include <cstring>

const WCHAR kHistoryDatabaseName[] = L"\\Tallomat History";

namespace {

// Bytes per stored entry, as StoreEntry and LoadEntry lay them out: 4 of time, 2 of value, 2 of
// change.
const DWORD kEntrySize = 8;

struct Chunk {
    CEOID record = 0;  // 0 until first written
    // Rises by one per new chunk of the counter, so sorting by it after a load gives back the
    // oldest-first order.
    DWORD number = 0;
    std::vector<HistoryEntry> entries;
    // Set by any change to the entries and cleared only by a successful WriteChunk, so a failed
    // write is tried again at the next flush.
    bool unsaved = false;
};

struct CounterChunks {
    CEOID counter = 0;
    std::vector<Chunk> chunks;  // by number, oldest first
};

// INVALID_HANDLE_VALUE both before the first load and after a close; EnsureOpen tests exactly
// this.
HANDLE historyDatabase = INVALID_HANDLE_VALUE;
std::vector<CounterChunks> history;
// Records of chunks dropped by Trim or a clear, waiting for the next flush to delete them; a
// failed deletion stays queued.
std::vector<CEOID> unsavedDeletions;
// Identifier of the pending flush timer, 0 when none; ArmFlush arms only at 0, so repeated changes
// do not stack timers.
UINT_PTR flushTimer = 0;
// Tick of the first change since the timer was last idle; it bounds how long further changes can
// keep postponing a flush.
DWORD firstUnsavedTick = 0;
DWORD lastChangeTick = 0;

// 2000-01-01 00:00 in seconds of a FILETIME.
const ULONGLONG kEpochSeconds = 12591158400ull;

ULONGLONG EpochSeconds() { return kEpochSeconds; }

void StoreEntry(const HistoryEntry& entry, BYTE* out) {
    memcpy(out, &entry.time, 4);
    memcpy(out + 4, &entry.value, 2);
    memcpy(out + 6, &entry.change, 2);
}

HistoryEntry LoadEntry(const BYTE* in) {
    HistoryEntry entry;
    memcpy(&entry.time, in, 4);
    memcpy(&entry.value, in + 4, 2);
    memcpy(&entry.change, in + 6, 2);
    return entry;
}

// Returns a pointer into `history`, which a later push_back in FindOrAdd can invalidate.
CounterChunks* Find(CEOID counter) {
    for (auto& c : history)
        if (c.counter == counter) return &c;
    return nullptr;
}

CounterChunks& FindOrAdd(CEOID counter) {
    if (CounterChunks* found = Find(counter)) return *found;
    history.push_back(CounterChunks{counter, {}});
    return history.back();
}

size_t Total(const CounterChunks& c) {
    size_t total = 0;
    for (const Chunk& chunk : c.chunks) total += chunk.entries.size();
    return total;
}

// A chunk never written (record 0) has nothing in the store and simply vanishes with its vector
// entry.
void Forget(Chunk& chunk) {
    if (chunk.record) unsavedDeletions.push_back(chunk.record);
}

// Drops the oldest changes beyond the cap: whole chunks while they go entirely, then the front
// of the oldest.
void Trim(CounterChunks& c) {
    // Example with the cap of 1000 and chunks of 50: twenty full chunks plus one new entry make
    // 1001, so excess 1 takes the first entry of chunk 1; once chunk 1 is down to one entry, the
    // next append drops it whole and queues its record for deletion.
    size_t total = Total(c);
    while (total > kMaxHistoryEntries) {
        Chunk& oldest = c.chunks.front();
        const size_t excess = total - kMaxHistoryEntries;
        if (oldest.entries.size() <= excess) {
            total -= oldest.entries.size();
            Forget(oldest);
            c.chunks.erase(c.chunks.begin());
        } else {
            oldest.entries.erase(oldest.entries.begin(), oldest.entries.begin() + excess);
            // The chunk's record still holds the erased entries, so the shortened list has to be
            // written again.
            oldest.unsaved = true;
            total -= excess;
        }
    }
}

void Append(CounterChunks& c, const HistoryEntry& entry) {
    // A new chunk starts when there is none or the newest already holds kHistoryChunkEntries.
    if (c.chunks.empty() || c.chunks.back().entries.size() >= kHistoryChunkEntries) {
        Chunk chunk;
        // The first chunk of a counter is number 1; later ones continue from the newest, even
        // after older chunks were trimmed away.
        chunk.number = c.chunks.empty() ? 1 : c.chunks.back().number + 1;
        c.chunks.push_back(chunk);
    }
    c.chunks.back().entries.push_back(entry);
    c.chunks.back().unsaved = true;
}

void ArmFlush(DWORD delay);

// Flushes once the changes pause, or when the first unsaved one has waited long enough; the
// timer is not reset per change, so that a change costs no call to the system.
void CALLBACK FlushOnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer is killed so it fires once per arming; forgetting it when it is the tracked one
    // lets ArmFlush set a new one.
    KillTimer(nullptr, id);
    if (id == flushTimer) flushTimer = 0;
    const DWORD now = GetTickCount();
    // Unsigned subtraction keeps idle and waited right across the wrap of GetTickCount.
    const DWORD idle = now - lastChangeTick;
    const DWORD waited = now - firstUnsavedTick;
    // Example: a change at tick 0 arms a 1000 ms timer; another at tick 800 gives, when it fires
    // at 1000, idle 200 and waited 1000, so it is armed again for min(800, 9000) = 800. Changes
    // every 500 ms still flush once waited reaches 10000.
    if (idle < kHistoryIdleDelay && waited < kHistoryMaxDelay) {
        const DWORD untilIdle = kHistoryIdleDelay - idle;
        const DWORD untilMax = kHistoryMaxDelay - waited;
        ArmFlush(untilIdle < untilMax ? untilIdle : untilMax);
        return;
    }
    FlushCounterHistory();
}

void ArmFlush(DWORD delay) {
    // SetTimer with no window gives a thread timer whose callback runs from this thread's message
    // loop; while one is pending nothing is set, as that one re-checks the ticks when it fires.
    if (!flushTimer) flushTimer = SetTimer(nullptr, 0, delay, FlushOnTimer);
}

// Reads one record as a chunk; false for a record that is not one.
bool ReadChunk(CEOID record, CEOID* counter, Chunk* chunk) {
    // Reads every property of the current record, the one the caller's seek left there;
    // CEDB_ALLOWREALLOC has the call allocate the buffer, which LocalFree releases.
    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    if (!CeReadRecordProps(historyDatabase, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size)) {
        if (buffer) LocalFree(buffer);
        return false;
    }
    bool haveCounter = false, haveNumber = false, haveEntries = false;
    const CEPROPVAL* props = reinterpret_cast<const CEPROPVAL*>(buffer);
    for (WORD i = 0; i < count; ++i) {
        const CEPROPVAL& p = props[i];
        if (p.wFlags & CEDB_PROPNOTFOUND) continue;
        if (p.propid == kHistoryCounterProperty) {
            *counter = p.val.ulVal;
            haveCounter = true;
        } else if (p.propid == kHistoryChunkProperty) {
            chunk->number = p.val.ulVal;
            haveNumber = true;
        } else if (p.propid == kHistoryEntriesProperty && p.val.blob.dwCount % kEntrySize == 0 &&
                   p.val.blob.dwCount / kEntrySize <= kHistoryChunkEntries) {
            // A blob that is not a whole number of entries, or holds more than a chunk can, is
            // ignored, which leaves haveEntries false and the record unused.
            for (DWORD at = 0; at < p.val.blob.dwCount; at += kEntrySize)
                chunk->entries.push_back(LoadEntry(p.val.blob.lpb + at));
            haveEntries = true;
        }
    }
    LocalFree(buffer);
    // Set even for a rejected record; the caller then discards the chunk.
    chunk->record = record;
    return haveCounter && haveNumber && haveEntries;
}

DWORD Load() {
    CEGUID volume;
    CREATE_SYSTEMGUID(&volume);
    WCHAR name[CEDB_MAXDBASENAMELEN];
    // CeOpenDatabaseEx takes a writable name, hence the copy.
    lstrcpynW(name, kHistoryDatabaseName, CEDB_MAXDBASENAMELEN);
    CEOID oid = 0;
    HANDLE database = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
    // Opening fails with ERROR_FILE_NOT_FOUND when the database does not exist yet; any other
    // error is returned with the handle left invalid, so the next call tries again.
    if (database == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return error;
        CEDBASEINFO info = {};
        info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDDBFLAGS;
        lstrcpynW(info.szDbaseName, kHistoryDatabaseName, CEDB_MAXDBASENAMELEN);
        info.dwDbaseType = kHistoryDatabaseType;
        if (!CeCreateDatabaseEx(&volume, &info)) return GetLastError();
        // Reset to 0 so the second open also goes by name.
        oid = 0;
        database = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
        if (database == INVALID_HANDLE_VALUE) return GetLastError();
    }
    historyDatabase = database;

    std::vector<CounterChunks> loaded;
    for (DWORD index = 0;; ++index) {
        DWORD found;
        // Seeking from the beginning by index reaches the index-th record; an identifier of 0 ends
        // the walk, whether past the last record or on a failed seek.
        CEOID record = CeSeekDatabase(historyDatabase, CEDB_SEEK_BEGINNING, index, &found);
        if (!record) break;
        CEOID counter = 0;
        Chunk chunk;
        if (!ReadChunk(record, &counter, &chunk)) continue;  // not ours: left as it is
        auto it = std::find_if(loaded.begin(), loaded.end(),
                               [&](const CounterChunks& c) { return c.counter == counter; });
        // Counters are kept in the order they are first met among the records.
        if (it == loaded.end()) it = loaded.insert(loaded.end(), CounterChunks{counter, {}});
        it->chunks.push_back(std::move(chunk));
    }
    // Records come back in store order, so each counter's chunks are sorted by number to make them
    // oldest first.
    for (auto& c : loaded)
        std::sort(c.chunks.begin(), c.chunks.end(),
                  [](const Chunk& a, const Chunk& b) { return a.number < b.number; });
    // `history` is replaced only once the whole walk is done.
    history = std::move(loaded);
    return 0;
}

// A failed Load leaves the handle invalid, so every later call tries to open again.
DWORD EnsureOpen() { return historyDatabase != INVALID_HANDLE_VALUE ? 0 : Load(); }

DWORD WriteChunk(CEOID counter, Chunk& chunk) {
    // The entries are packed into one blob of 8 bytes each: a full chunk of 50 makes 400 bytes.
    std::vector<BYTE> bytes(chunk.entries.size() * kEntrySize);
    for (size_t i = 0; i < chunk.entries.size(); ++i)
        StoreEntry(chunk.entries[i], &bytes[i * kEntrySize]);
    CEPROPVAL props[3] = {};
    props[0].propid = kHistoryCounterProperty;
    props[0].val.ulVal = counter;
    props[1].propid = kHistoryChunkProperty;
    props[1].val.ulVal = chunk.number;
    props[2].propid = kHistoryEntriesProperty;
    props[2].val.blob.dwCount = static_cast<DWORD>(bytes.size());
    props[2].val.blob.lpb = bytes.data();
    // A stored chunk keeps its counter and number: only its changes are written again.
    CEOID written = chunk.record ? CeWriteRecordProps(historyDatabase, chunk.record, 1, &props[2])
                                 : CeWriteRecordProps(historyDatabase, 0, 3, props);
    // On failure the chunk keeps its unsaved mark and its record, so the next flush repeats the
    // same write.
    if (!written) return GetLastError();
    // Writing with identifier 0 creates a record; its identifier is kept so later writes update
    // that record.
    chunk.record = written;
    chunk.unsaved = false;
    return 0;
}

}  // namespace

DWORD HistoryTimeFromSystemTime(const SYSTEMTIME& local) {
    FILETIME file;
    if (!SystemTimeToFileTime(&local, &file)) return 0;
    // FILETIME counts 100 ns units, so dividing by 10,000,000 gives whole seconds; ninety seconds
    // after the epoch then yields 90.
    ULONGLONG seconds = ((ULONGLONG(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000000u;
    ULONGLONG epoch = EpochSeconds();
    // A failed conversion and any time up to the epoch both give 0.
    return seconds > epoch ? static_cast<DWORD>(seconds - epoch) : 0;
}

SYSTEMTIME SystemTimeFromHistoryTime(DWORD time) {
    // Seconds are turned back into 100 ns units; a failed conversion leaves the zeroed SYSTEMTIME.
    ULONGLONG ticks = (EpochSeconds() + time) * 10000000u;
    FILETIME file = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME local = {};
    FileTimeToSystemTime(&file, &local);
    return local;
}

DWORD HistoryTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return HistoryTimeFromSystemTime(now);
}

DWORD OpenCounterHistory() { return EnsureOpen(); }

// The flush runs before anything is dropped; whatever it could not write goes with the memory, and
// its first error is returned.
DWORD CloseCounterHistory() {
    DWORD error = FlushCounterHistory();
    if (flushTimer) KillTimer(nullptr, flushTimer);
    flushTimer = 0;
    if (historyDatabase != INVALID_HANDLE_VALUE) CloseHandle(historyDatabase);
    historyDatabase = INVALID_HANDLE_VALUE;
    history.clear();
    unsavedDeletions.clear();
    return error;
}

DWORD RecordCounterChange(CEOID counter, SHORT before, SHORT after) {
    return RecordCounterChangeAt(counter, HistoryTimeNow(), before, after);
}

DWORD RecordCounterChangeAt(CEOID counter, DWORD time, SHORT before, SHORT after) {
    // An unchanged value returns 0 without opening the database. Example: before 5 and after 3 are
    // kept as value 3, change -2.
    if (before == after) return 0;
    DWORD error = EnsureOpen();
    if (error != 0) return error;
    CounterChunks& c = FindOrAdd(counter);
    Append(c, HistoryEntry{time, after, static_cast<SHORT>(after - before)});
    Trim(c);
    lastChangeTick = GetTickCount();
    // Only the first change after the timer went idle starts the max-delay clock; later ones,
    // while the timer is pending, only move lastChangeTick.
    if (!flushTimer) firstUnsavedTick = lastChangeTick;
    ArmFlush(kHistoryIdleDelay);
    return 0;
}

DWORD FlushCounterHistory() {
    if (historyDatabase == INVALID_HANDLE_VALUE) return 0;
    DWORD first = 0;
    // Deletions go first, then writes; a failure does not stop the rest, and the first error is
    // the one returned.
    for (auto it = unsavedDeletions.begin(); it != unsavedDeletions.end();) {
        if (CeDeleteRecord(historyDatabase, *it)) {
            it = unsavedDeletions.erase(it);
        } else {
            if (!first) first = GetLastError();
            ++it;
        }
    }
    for (auto& c : history)
        for (auto& chunk : c.chunks) {
            if (!chunk.unsaved) continue;
            DWORD error = WriteChunk(c.counter, chunk);
            if (error && !first) first = error;
        }
    if (first) {  // tried again later
        // Both ticks are reset, so the retry waits a full idle delay.
        firstUnsavedTick = lastChangeTick = GetTickCount();
        ArmFlush(kHistoryIdleDelay);
    }
    return first;
}

bool CounterHistoryUnsaved() {
    if (!unsavedDeletions.empty()) return true;
    for (const auto& c : history)
        for (const auto& chunk : c.chunks)
            if (chunk.unsaved) return true;
    return false;
}

DWORD ReadCounterHistory(CEOID counter, std::vector<HistoryEntry>* entries) {
    // Cleared first, so on an error the caller gets an empty list.
    entries->clear();
    DWORD error = EnsureOpen();
    if (error != 0) return error;
    if (const CounterChunks* c = Find(counter))
        for (const Chunk& chunk : c->chunks)
            entries->insert(entries->end(), chunk.entries.begin(), chunk.entries.end());
    return 0;
}

DWORD ClearCounterHistory(CEOID counter) {
    DWORD error = EnsureOpen();
    if (error != 0) return error;
    for (auto it = history.begin(); it != history.end(); ++it) {
        if (it->counter != counter) continue;
        for (Chunk& chunk : it->chunks) Forget(chunk);
        // Erasing invalidates the iterator, hence the break right after it.
        history.erase(it);
        break;
    }
    // Runs even when no counter matched, and writes any other pending changes as well.
    return FlushCounterHistory();
}

DWORD RestoreCounterHistory(CEOID counter, const std::vector<HistoryEntry>& entries) {
    // Clearing first empties the counter, so the new chunks start again at number 1.
    DWORD error = ClearCounterHistory(counter);
    if (error != 0) return error;
    CounterChunks& c = FindOrAdd(counter);
    for (const HistoryEntry& entry : entries) Append(c, entry);
    // Only the newest kMaxHistoryEntries of what was given are kept.
    Trim(c);
    return FlushCounterHistory();
}
