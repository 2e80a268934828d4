// The history of counter values: each change with its local time, in the database
// "\Tallomat History" of its own, the newest kMaxHistoryEntries per counter.
//
// Records: one chunk of up to kHistoryChunkEntries changes of one counter each, with the
// counter's record identifier, the chunk's number (rising per counter) and the changes as a
// blob of 8-byte entries. A change goes into memory first and into the store with the next
// flush: a thread timer flushes once no change came for kHistoryIdleDelay ms, or at the latest
// kHistoryMaxDelay ms after the first unsaved change; clearing and closing flush at once. The
// value itself is stored by the caller, durably, before its change is kept here.
#pragma once

#include <windows.h>

#include <vector>

#include "pocketpc/object_store.h"

extern const WCHAR kHistoryDatabaseName[];  // "\Tallomat History"
const DWORD kHistoryDatabaseType = 0x546C6D48;  // "Tlmh"

const CEPROPID kHistoryCounterProperty = 0x00010013;
const CEPROPID kHistoryChunkProperty = 0x00020013;
const CEPROPID kHistoryEntriesProperty = 0x00010041;

const size_t kMaxHistoryEntries = 1000;
const size_t kHistoryChunkEntries = 50;
const DWORD kHistoryIdleDelay = 1000;
const DWORD kHistoryMaxDelay = 10000;

// One change, as stored: little-endian time, value, change.
struct HistoryEntry {
    DWORD time;  // seconds since 2000-01-01 00:00 local time
    SHORT value;  // the value after the change
    SHORT change;  // the value after minus the value before
};

// Seconds since 2000-01-01 00:00 of a local time, and back.
DWORD HistoryTimeFromSystemTime(const SYSTEMTIME& local);
SYSTEMTIME SystemTimeFromHistoryTime(DWORD time);
DWORD HistoryTimeNow();

// Opens (or creates) the database and reads every chunk; done by the first call that needs
// it, or here. Returns 0 or the platform's error code.
DWORD OpenCounterHistory();
// Writes what is unsaved and forgets the database; the next call opens it again.
DWORD CloseCounterHistory();

// Keeps a change of the counter's value, stamped now (or at `time`). Nothing is kept when the
// value did not change. Returns 0 or the error of opening the database.
DWORD RecordCounterChange(CEOID counter, SHORT before, SHORT after);
DWORD RecordCounterChangeAt(CEOID counter, DWORD time, SHORT before, SHORT after);

// Writes every unsaved change. Returns 0 or the first error; what failed stays unsaved.
DWORD FlushCounterHistory();
bool CounterHistoryUnsaved();

// The counter's changes, oldest first, the unsaved ones included.
DWORD ReadCounterHistory(CEOID counter, std::vector<HistoryEntry>* entries);
// Removes the counter's changes from the store (Clear, or the counter deleted).
DWORD ClearCounterHistory(CEOID counter);
// Gives the counter the changes, oldest first, in place of its own (a delete taken back).
DWORD RestoreCounterHistory(CEOID counter, const std::vector<HistoryEntry>& entries);
