/*
 * Turns text in the copied-counter form into name and value pairs and applies them to the counter
 * store, keeping the history of each change and what an undo needs. ParseCounterLines splits the
 * text into lines, parses each with ParseLine and ParseValue, and merges repeated names.
 * ApplyPastedCounters then finds each name by reading the store record by record, sets its value
 * or first adds a counter, and fills a PasteOutcome that SnapshotsBeforePaste turns into undo
 * snapshots. ReadClipboardText supplies the text.
 */
#include "counters/counter_paste.h"

#include <map>

#include "counters/counter_history.h"

namespace {

const int kMaxValue = 9999;  // and -9999 the least

bool IsBlank(WCHAR c) { return c == L' ' || c == L'\t'; }

// A whole number from -9999 to 9999 with an optional sign; digits are counted so that no
// length of input can overflow.
bool ParseValue(const std::wstring& token, SHORT* value) {
    size_t i = 0;
    bool negative = false;
    // Example: "+0042" gives 42 and "-7" gives -7; a lone sign or an empty token fails.
    if (i < token.size() && (token[i] == L'-' || token[i] == L'+')) negative = token[i++] == L'-';
    if (i == token.size()) return false;
    int number = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < L'0' || token[i] > L'9') return false;
        number = number * 10 + (token[i] - L'0');
        // Checked after each digit, so number stays below 100,000: "10000" fails at its fifth
        // digit.
        if (number > kMaxValue) return false;
    }
    *value = static_cast<SHORT>(negative ? -number : number);
    return true;
}

bool ParseLine(const std::wstring& line, PastedCounter* counter) {
    size_t blank = line.size();
    while (blank > 0 && !IsBlank(line[blank - 1])) --blank;
    // A line with no space or tab at all is skipped.
    if (blank == 0) return false;
    if (!ParseValue(line.substr(blank), &counter->value)) return false;
    counter->name = line.substr(0, blank - 1);
    // A name must fit a counter's name field with its terminator, so one of kCounterNameLength
    // characters or more is rejected rather than cut.
    if (counter->name.size() >= static_cast<size_t>(kCounterNameLength)) return false;
    for (WCHAR c : counter->name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// The record identifier of the counter of exactly this name, 0 when there is none.
DWORD FindCounter(const std::wstring& name, CEOID* id, CounterRecord* record) {
    *id = 0;
    DWORD records = 0;
    DWORD error = CountCounters(&records);
    if (error != 0) return error;
    for (DWORD i = 0; i < records; ++i) {
        CEOID found = 0;
        error = ReadCounterAt(static_cast<WORD>(i), record, &found);
        if (error != 0) return error;
        if (name == record->name) {
            *id = found;
            return 0;
        }
    }
    return 0;
}

DWORD SetValue(CEOID id, CounterRecord* record, SHORT value) {
    const SHORT before = record->value;
    if (before == value) return 0;
    record->value = value;
    DWORD error = WriteCounterValue(id, *record);
    if (error != 0) {
        // The caller's copy gets its old value back, so it still matches the store after a failed
        // write.
        record->value = before;
        return error;
    }
    RecordCounterChange(id, before, value);  // the value is stored; history is best effort
    return 0;
}

}  // namespace

PasteLines ParseCounterLines(const std::wstring& text) {
    PasteLines result;
    std::map<std::wstring, size_t> places;  // each name's place in `counters`
    size_t start = 0;
    while (start < text.size()) {
        // Lines end at LF and a CR just before it is dropped; text without a final line break
        // still yields its last line.
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == L'\r') --stop;
        // Empty lines are neither parsed nor counted as skipped.
        if (stop > start) {
            PastedCounter counter;
            if (!ParseLine(text.substr(start, stop - start), &counter)) {
                ++result.skipped;
            } else {
                // Example: lines "A 1", "B 2", "A 3" give A 3 then B 2: A keeps the place of its
                // first line and takes the value of its last.
                auto known = places.emplace(counter.name, result.counters.size());
                if (known.second)
                    result.counters.push_back(counter);
                else
                    result.counters[known.first->second].value = counter.value;
            }
        }
        start = end + 1;
    }
    return result;
}

DWORD ApplyPastedCounters(const PasteLines& lines, DWORD maxCounters, PasteOutcome* outcome) {
    outcome->skipped = lines.skipped;
    // Each name is looked up afresh, so a counter added for an earlier name is seen by later
    // lookups.
    for (const PastedCounter& pasted : lines.counters) {
        CEOID id = 0;
        CounterRecord record;
        DWORD error = FindCounter(pasted.name, &id, &record);
        if (error != 0) return error;
        if (id) {
            const SHORT before = record.value;
            error = SetValue(id, &record, pasted.value);
            if (error != 0) return error;
            // Only a real change is kept for undo, while `set` counts every matched name.
            if (before != pasted.value) outcome->oldValues.push_back({id, before});
            ++outcome->set;
            continue;
        }
        DWORD records = 0;
        // Counted again for each new name, as every add grows the store; maxCounters is compared
        // with all records, shown or not.
        error = CountCounters(&records);
        if (error != 0) return error;
        if (records >= maxCounters) {
            ++outcome->skipped;
            continue;
        }
        // Added with no image or sound, then found again by name to learn its identifier, since
        // AddCounter does not return it.
        error = AddCounter(pasted.name.c_str(), L"", L"");
        if (error != 0) return error;
        error = FindCounter(pasted.name, &id, &record);
        if (error != 0) return error;
        if (!id) return ERROR_NOT_FOUND;
        outcome->addedIds.push_back(id);
        ++outcome->added;
        // The new record's value is 0, so SetValue writes nothing for a pasted 0.
        error = SetValue(id, &record, pasted.value);
        if (error != 0) return error;
    }
    return 0;
}

DWORD SnapshotsBeforePaste(const PasteOutcome& outcome, std::vector<CounterSnapshot>* before) {
    before->clear();
    for (const auto& old : outcome.oldValues) {
        CounterSnapshot snapshot;
        // Takes the counter as it is now and puts back only its old value.
        DWORD error = SnapshotCounter(old.id, &snapshot);
        if (error != 0) return error;
        // A counter that is gone by now gets no snapshot.
        if (!snapshot.present) continue;
        snapshot.record.value = old.value;
        before->push_back(std::move(snapshot));
    }
    for (CEOID id : outcome.addedIds) {
        CounterSnapshot snapshot;
        snapshot.id = id;
        // An added counter is carried by its identifier alone.
        before->push_back(std::move(snapshot));
    }
    return 0;
}

std::wstring ReadClipboardText(HWND owner) {
    std::wstring text;
    // A clipboard that cannot be opened gives empty text, as does one without Unicode text.
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
            // The text ends at its terminator, or at the end of its block when it has none.
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(WCHAR)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}
