/*
 * Takes snapshots of stored counters and keeps the single undo step. SnapshotCounter reads a
 * counter's record and history. RecordValue and RecordCounters both Clear first, so only the
 * latest change is held. RestoreCounters compares each recorded snapshot with a fresh one, then
 * writes, re-adds or deletes counters to match it. It keeps the fresh snapshots as the new record,
 * so a second call brings the change back.
 */
#include "counters/undo_record.h"

#include <algorithm>
#include <utility>

DWORD SnapshotCounter(CEOID id, CounterSnapshot* snapshot) {
    *snapshot = CounterSnapshot{};
    // An id of 0 counts as missing without a read, and ERROR_SEEK from the read also means
    // missing. Both cases return 0 with `present` false.
    DWORD error = id ? ReadCounterById(id, &snapshot->record) : ERROR_SEEK;
    if (error == ERROR_SEEK) return 0;
    if (error != 0) return error;
    snapshot->id = id;
    snapshot->present = true;
    ReadCounterHistory(id, &snapshot->history);  // a history that cannot be read stays empty
    return 0;
}

void UndoRecord::Clear() {
    kind = Kind::Empty;
    valueCounter = 0;
    value = 0;
    counters.clear();
}

void UndoRecord::RecordValue(CEOID id, SHORT before) {
    Clear();
    kind = Kind::Value;
    valueCounter = id;
    value = before;
}

void UndoRecord::RecordCounters(std::vector<CounterSnapshot> before) {
    Clear();
    kind = Kind::Counters;
    counters = std::move(before);
}

DWORD UndoRecord::RestoreCounters(CEOID* shown) {
    *shown = 0;
    if (kind != Kind::Counters) return 0;
    // Removals first, then the others from the first slot on, so that each finds its place.
    std::stable_sort(counters.begin(), counters.end(),
                     [](const CounterSnapshot& a, const CounterSnapshot& b) {
                         // Absent snapshots sort first, then present ones by position: positions
                         // 3, absent, 1 become absent, 1, 3.
                         if (a.present != b.present) return !a.present;
                         return a.record.position < b.record.position;
                     });
    std::vector<CounterSnapshot> replaced;
    size_t done = 0;
    DWORD error = 0;
    for (; done < counters.size(); ++done) {
        const CounterSnapshot& wanted = counters[done];
        CounterSnapshot now;
        // The recorded id shows whether the counter exists now. A counter brought back by
        // AddCounterRecord gets a new id, which is why `id` is reassigned below.
        error = SnapshotCounter(wanted.id, &now);
        if (error != 0) break;
        CEOID id = now.id;
        if (wanted.present && now.present) {
            const BOOL moved = wanted.record.position != now.record.position;
            error = WriteCounter(id, wanted.record, now.record.position, FALSE);
            if (error == 0) RecordCounterChange(id, now.record.value, wanted.record.value);
            // PlaceShownCounter runs only when the write succeeded and the counter moved into a
            // shown slot, 0 to 5.
            if (error == 0 && moved && wanted.record.position < kShownSlots)
                error = PlaceShownCounter(id, wanted.record.position);
        } else if (wanted.present) {
            CounterRecord record = wanted.record;
            // A button taken by a shown counter meanwhile stays with that counter.
            if (record.position < kShownSlots && KeyHeldByShownCounter(record.hardwareKey, 0))
                record.hardwareKey = 0;
            // The history is restored under the identifier the add returns, not the recorded one.
            error = AddCounterRecord(record, &id);
            if (error == 0) RestoreCounterHistory(id, wanted.history);  // the counter is back
        } else if (now.present && !DeleteCounter(id)) {
            // DeleteCounter returns only a BOOL, so its error code comes from GetLastError.
            error = GetLastError();
        }
        if (error != 0) break;
        // When several shown counters come back, `shown` ends as the last in sorted order, the one
        // in the highest slot.
        if (wanted.present && wanted.record.position < kShownSlots) *shown = id;
        // The state before this step is stored under the counter's current id. A counter that was
        // just added has `present` false, so the next restore deletes it again.
        if (now.present || wanted.present) now.id = id;
        replaced.push_back(now);
    }
    if (error != 0) {
        // What is not yet brought back stays recorded.
        counters.erase(counters.begin(), counters.begin() + static_cast<ptrdiff_t>(done));
        return error;
    }
    counters = std::move(replaced);
    return 0;
}
