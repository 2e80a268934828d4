/*
 * Shows one counter's history in two ways. The entries read from the store fill a three-column
 * list with the newest on top, and an owner-drawn chart counts changes per day over kHistoryDays
 * days ending at the `now` fixed when the dialog opens. Fill is the only place that re-reads the
 * entries; it runs at the start and after Clear, then invalidates the chart so OnDrawItem paints
 * from the same entries. Copy turns the held entries, not a fresh read, into CSV.
 */
#include "views/counter_history_dialog.h"

#include <commctrl.h>
#include <strsafe.h>

#include "counters/history_csv.h"
#include "resource.h"

namespace {
const WCHAR kTitleFormat[] = L"History: %s";
const WCHAR kClearText[] = L"Clear the history of this counter? The counts stay as they are.";
const WCHAR kClearTitle[] = L"Clear History";
const WCHAR kNoCopyText[] = L"The history could not be put on the clipboard.";
const WCHAR kReadFailedText[] = L"The history could not be read.";
const WCHAR kTimeColumn[] = L"Time";
const WCHAR kValueColumn[] = L"Value";
const WCHAR kChangeColumn[] = L"+/-";
const int kTimeColumnWidth = 112;
const int kValueColumnWidth = 44;
const int kChangeColumnWidth = 40;
const DWORD kSecondsPerDay = 24 * 60 * 60;
const COLORREF kBarColour = RGB(0x30, 0x60, 0xC0);
const COLORREF kTodayColour = RGB(0xE0, 0x70, 0x10);
const COLORREF kAxisColour = RGB(0x80, 0x80, 0x80);

void AddColumn(HWND list, int index, LPCWSTR text, int width, int format) {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(text);
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

// Column 0 inserts a new item at row, while the other columns set text on an existing row, so
// column 0 must come first for each row.
void SetCell(HWND list, int row, int column, LPCWSTR text) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    if (column == 0)
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    else
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}
}  // namespace

void CountChangesPerDay(const std::vector<HistoryEntry>& entries, DWORD now,
                        int counts[kHistoryDays]) {
    for (int i = 0; i < kHistoryDays; ++i) counts[i] = 0;
    // Example with kHistoryDays 14: if now falls on day 100, an entry of day 95 goes to counts[13
    // - 5] = counts[8]. Day 101 fails day <= today, and day 86 gives a difference of 14, so
    // neither is counted. The first test also keeps the unsigned subtraction from wrapping.
    const DWORD today = now / kSecondsPerDay;
    for (const HistoryEntry& entry : entries) {
        const DWORD day = entry.time / kSecondsPerDay;
        if (day <= today && today - day < static_cast<DWORD>(kHistoryDays))
            ++counts[kHistoryDays - 1 - (today - day)];
    }
}

CounterHistoryDialog::CounterHistoryDialog(CEOID counterId, const std::wstring& counterName)
    : DialogBase(IDD_COUNTER_HISTORY), counterId(counterId), counterName(counterName) {
    isInputDialog = FALSE;
}

INT_PTR CounterHistoryDialog::OnInitDialog(HWND hwnd, LPARAM param) {
    if (!DialogBase::OnInitDialog(hwnd, param)) return FALSE;
    WCHAR title[64];
    // A long name is cut to fit the 64-character title.
    StringCchPrintfW(title, ARRAYSIZE(title), kTitleFormat, counterName.c_str());
    SetDlgItemTextW(window, IDC_DIALOG_TITLE, title);
    HWND list = GetDlgItem(window, IDC_HISTORY_LIST);
    AddColumn(list, 0, kTimeColumn, kTimeColumnWidth, LVCFMT_LEFT);
    AddColumn(list, 1, kValueColumn, kValueColumnWidth, LVCFMT_RIGHT);
    AddColumn(list, 2, kChangeColumn, kChangeColumnWidth, LVCFMT_RIGHT);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    // Once set, now is kept, so the chart's today stays the same for the dialog's life, even
    // across midnight and after Clear.
    if (!now) now = HistoryTimeNow();
    Fill();
    return TRUE;
}

void CounterHistoryDialog::Fill() {
    // After a failed read, the list is still rebuilt from whatever entries then holds.
    if (ReadCounterHistory(counterId, &entries) != 0)
        MessageBoxW(window, kReadFailedText, counterName.c_str(), MB_OK | MB_ICONEXCLAMATION);
    HWND list = GetDlgItem(window, IDC_HISTORY_LIST);
    // Redraw is held off while the rows are inserted one by one.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // Inserted oldest first at the top, so that the newest ends up first.
    for (size_t i = 0; i < entries.size(); ++i) {
        std::wstring time = FormatHistoryTime(entries[i].time);
        time[10] = L' ';
        WCHAR value[8], change[8];
        StringCchPrintfW(value, ARRAYSIZE(value), L"%d", entries[i].value);
        StringCchPrintfW(change, ARRAYSIZE(change), L"%+d", entries[i].change);
        SetCell(list, 0, 0, time.c_str());
        SetCell(list, 0, 1, value);
        SetCell(list, 0, 2, change);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Clear can be pressed only while there is something to clear.
    EnableWindow(GetDlgItem(window, IDC_HISTORY_CLEAR), !entries.empty());
    InvalidateRect(GetDlgItem(window, IDC_HISTORY_CHART), nullptr, TRUE);
}

BOOL CounterHistoryDialog::OnCommand(HWND control, WORD id, WORD code) {
    switch (id) {
    case IDC_HISTORY_COPY:
        Copy();
        return TRUE;
    case IDC_HISTORY_CLEAR:
        Clear();
        return TRUE;
    default:
        return DialogBase::OnCommand(control, id, code);
    }
}

void CounterHistoryDialog::Copy() {
    // The held entries are formatted as one counter's rows, so after a failed read this copies
    // what was last read.
    std::wstring csv = FormatHistoryCsv({CounterHistoryRows{counterName, entries}});
    if (!PutClipboardText(window, csv))
        MessageBoxW(window, kNoCopyText, counterName.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CounterHistoryDialog::Clear() {
    if (MessageBoxW(window, kClearText, kClearTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    ClearCounterHistory(counterId);  // what could not be written stays unsaved, tried again
    // Fill reads the history again, so the list, the Clear button and the chart show what the
    // store now holds.
    Fill();
}

// Fourteen bars, today's at the right in its own colour; each day's count above its bar and
// its day of the month below.
void CounterHistoryDialog::OnDrawItem(DRAWITEMSTRUCT* item) {
    if (item->CtlID != IDC_HISTORY_CHART) return;
    HDC dc = item->hDC;
    RECT area = item->rcItem;
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    int counts[kHistoryDays];
    CountChangesPerDay(entries, now, counts);
    // most starts at 1 so that a fortnight without changes does not divide by zero; bars are
    // scaled to the busiest day.
    int most = 1;
    for (int count : counts) most = count > most ? count : most;

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight;
    const int width = area.right - area.left;
    // Example: an area 230 pixels wide gives slots of 16 pixels, and the 6 spare pixels are split
    // so the first slot starts 3 pixels in.
    const int slot = width / kHistoryDays;
    const int left = area.left + (width - slot * kHistoryDays) / 2;
    const int base = area.bottom - line - 2;  // the axis
    const int top = area.top + line + 1;  // room for the tallest bar's count

    HBRUSH bars = CreateSolidBrush(kBarColour);
    HBRUSH today = CreateSolidBrush(kTodayColour);
    // The leftmost bar's day is today minus kHistoryDays - 1, matching the indices
    // CountChangesPerDay fills.
    const DWORD firstDay = now / kSecondsPerDay - (kHistoryDays - 1);
    for (int i = 0; i < kHistoryDays; ++i) {
        const int x = left + i * slot;
        // Example: with 100 pixels between top and base and a busiest day of 8, a day with 3
        // changes gets 3 * 100 / 8 = 37 pixels. A nonzero count that rounds down to 0 still gets a
        // one-pixel bar.
        const int height = counts[i] * (base - top) / most;
        RECT bar = {x + 2, base - height, x + slot - 2, base};
        if (counts[i] > 0 && height == 0) bar.top = base - 1;
        FillRect(dc, &bar, i == kHistoryDays - 1 ? today : bars);
        WCHAR text[12];
        if (counts[i] > 0) {
            StringCchPrintfW(text, ARRAYSIZE(text), L"%d", counts[i]);
            RECT label = {x - 4, bar.top - line, x + slot + 4, bar.top};
            DrawTextW(dc, text, -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        }
        SYSTEMTIME day = SystemTimeFromHistoryTime((firstDay + i) * kSecondsPerDay);
        StringCchPrintfW(text, ARRAYSIZE(text), L"%u", day.wDay);
        RECT label = {x, base + 2, x + slot, area.bottom};
        DrawTextW(dc, text, -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    HBRUSH axis = CreateSolidBrush(kAxisColour);
    RECT axisLine = {left, base, left + slot * kHistoryDays, base + 1};
    FillRect(dc, &axisLine, axis);
    DeleteObject(axis);
    DeleteObject(bars);
    DeleteObject(today);
    // All three brushes are deleted and the dialog font is deselected, so nothing is left over
    // from each repaint.
    SelectObject(dc, oldFont);
}
