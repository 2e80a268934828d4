// The one change that can be taken back: a counter's value before its last change, or counters
// as they were before a change of whole counters (a deletion). Taking it back records the state
// it replaces, so that a second undo brings the change again.
#pragma once

#include <windows.h>

#include <vector>

#include "counters/counter_history.h"
#include "counters/counter_store.h"

// A counter as it was: its record, or that it did not exist.
struct CounterSnapshot {
    CEOID id = 0;  // the counter's identifier while it exists; 0 when it does not
    bool present = false;
    CounterRecord record = {};
    std::vector<HistoryEntry> history;  // its history, which goes and comes back with it
};

// The stored counter `id` as it is now, with its history.
DWORD SnapshotCounter(CEOID id, CounterSnapshot* snapshot);

class UndoRecord {
public:
    bool IsEmpty() const { return kind == Kind::Empty; }
    void Clear();

    // A value change of one counter, with the value it had before.
    void RecordValue(CEOID id, SHORT before);
    // A change of whole counters, with each one's state before it, taken back in one step.
    void RecordCounters(std::vector<CounterSnapshot> before);

    bool HoldsValue() const { return kind == Kind::Value; }
    CEOID ValueCounter() const { return valueCounter; }
    SHORT Value() const { return value; }

    // Brings the recorded counters back to their recorded states, in the order of their
    // positions, and records the states they had instead. `shown` receives a counter brought
    // back, or 0. Gives 0 or the first error; a failed step leaves the record as it was.
    DWORD RestoreCounters(CEOID* shown);

private:
    enum class Kind { Empty, Value, Counters };
    Kind kind = Kind::Empty;
    CEOID valueCounter = 0;
    SHORT value = 0;
    std::vector<CounterSnapshot> counters;
};
