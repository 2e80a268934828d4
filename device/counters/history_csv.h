// Counter history as CSV text: header "Time,Counter,Value,Change", one change per row, oldest
// first, rows ending in CR LF; times in ISO 8601 local time; a name holding a comma, a double
// quote or a line break quoted, its double quotes doubled.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "counters/counter_history.h"

struct CounterHistoryRows {
    std::wstring name;
    std::vector<HistoryEntry> entries;  // oldest first
};

extern const WCHAR kHistoryCsvHeader[];  // "Time,Counter,Value,Change"

// "2026-12-15T13:48:02".
std::wstring FormatHistoryTime(DWORD time);
std::wstring QuoteCsvField(const std::wstring& field);
// The rows of every counter merged by time; changes at the same second keep the counters' order.
std::wstring FormatHistoryCsv(const std::vector<CounterHistoryRows>& counters);

// Puts the text on the clipboard as CF_UNICODETEXT for `owner`; false when it could not.
bool PutClipboardText(HWND owner, const std::wstring& text);
