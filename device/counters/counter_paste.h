// Counters restored from text in Copy All's form: one "Name value" line per counter, lines
// ending in CR LF or LF. The value is the text after a line's last blank (space or tab), the
// name everything before that blank, exactly. A line is skipped when its value is not a whole
// number from -9999 to 9999 (an optional sign and digits), or its name is longer than a
// counter's name or holds a control character. Empty lines are passed over. When a name comes
// again, its last line holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "counters/undo_record.h"

struct PastedCounter {
    std::wstring name;
    SHORT value;
};

struct PasteLines {
    std::vector<PastedCounter> counters;  // in the order of each name's first line
    int skipped = 0;  // lines that did not parse
};

PasteLines ParseCounterLines(const std::wstring& text);

// What a paste did, and what takes it back.
struct PasteOutcome {
    int set = 0;
    int added = 0;
    int skipped = 0;  // lines that did not parse, and new names with no room left
    struct OldValue {
        CEOID id;
        SHORT value;
    };
    std::vector<OldValue> oldValues;  // counters whose value was changed
    std::vector<CEOID> addedIds;
};

// Sets each counter of a pasted name, or adds one while the store has room for
// `maxCounters`; each change of a value goes into the history. Stops at the first failed
// write and returns its error; `outcome` then holds what was done.
DWORD ApplyPastedCounters(const PasteLines& lines, DWORD maxCounters, PasteOutcome* outcome);
// The counters as they were before the paste, for the undo record: the changed ones with their
// old values, the added ones as not there.
DWORD SnapshotsBeforePaste(const PasteOutcome& outcome, std::vector<CounterSnapshot>* before);

// The clipboard's Unicode text; empty when there is none.
std::wstring ReadClipboardText(HWND owner);
