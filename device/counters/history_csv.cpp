/*
 * Turns counter histories into CSV text and puts it on the clipboard. FormatHistoryCsv flattens
 * every counter's entries into rows and orders them by time. It then writes each row with the time
 * from FormatHistoryTime and the counter's name as quoted by QuoteCsvField. PutClipboardText
 * copies the finished string into a global memory block and hands that block to the clipboard.
 */
#include "counters/history_csv.h"

#include <strsafe.h>

#include <algorithm>

const WCHAR kHistoryCsvHeader[] = L"Time,Counter,Value,Change";

std::wstring FormatHistoryTime(DWORD time) {
    SYSTEMTIME t = SystemTimeFromHistoryTime(time);
    WCHAR text[24];
    StringCchPrintfW(text, ARRAYSIZE(text), L"%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth,
                     t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::wstring QuoteCsvField(const std::wstring& field) {
    // A field with no comma, double quote, CR or LF comes back unchanged. Otherwise the whole
    // field is wrapped in quotes and each quote doubled: Cups, "big" becomes "Cups, ""big""".
    if (field.find_first_of(L",\"\r\n") == std::wstring::npos) return field;
    std::wstring quoted = L"\"";
    for (WCHAR c : field) {
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}

std::wstring FormatHistoryCsv(const std::vector<CounterHistoryRows>& counters) {
    // Row points into counters[c].entries, so it stays valid only while `counters` is left
    // unchanged, which holds for this call.
    struct Row {
        DWORD time;
        size_t counter;
        const HistoryEntry* entry;
    };
    std::vector<Row> rows;
    for (size_t c = 0; c < counters.size(); ++c)
        for (const HistoryEntry& entry : counters[c].entries)
            rows.push_back(Row{entry.time, c, &entry});
    // Rows were pushed counter by counter, so a stable sort on time alone leaves ties in counter
    // index order and, within one counter, in entry order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.time < b.time; });

    std::vector<std::wstring> names;
    // Each name is quoted once here rather than once per row.
    for (const auto& c : counters) names.push_back(QuoteCsvField(c.name));
    std::wstring text = kHistoryCsvHeader;
    text += L"\r\n";
    for (const Row& row : rows) {
        WCHAR numbers[24];
        // %+d always prints a sign, so a change of 1 gives +1 and 0 gives +0; the value gets a
        // sign only when negative. Example row: 2026-12-15T13:48:02,Cups,5,+1 followed by CR LF.
        StringCchPrintfW(numbers, ARRAYSIZE(numbers), L",%d,%+d\r\n", row.entry->value,
                         row.entry->change);
        text += FormatHistoryTime(row.time) + L"," + names[row.counter] + numbers;
    }
    return text;
}

bool PutClipboardText(HWND owner, const std::wstring& text) {
    // The size counts the terminating null, which CF_UNICODETEXT text needs.
    const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    // Clipboard blocks are moveable global memory: the system owns them once handed over.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    if (void* copy = GlobalLock(block)) {
        memcpy(copy, text.c_str(), bytes);
        GlobalUnlock(block);
    } else {
        GlobalFree(block);
        return false;
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    // After SetClipboardData succeeds the system owns the block, so it is freed only on failure.
    if (!put) GlobalFree(block);
    CloseClipboard();
    return put;
}
