// The history dialog: the chart's days, the latest changes newest first, Copy as CSV, and
// Clear, which asks first.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "counters/counter_history.h"
#include "counters/history_csv.h"
#include "counters/store_test_support.h"
#include "dialog_probe.h"
#include "resource.h"
#include "support/clipboard_text.h"
#include "views/counter_history_dialog.h"

namespace {

// The entries are placed in seconds: now - 1 appears as 11:59:59 in the list.
const DWORD kDay = 24 * 60 * 60;
const CEOID kCounter = 5;

// The row goes in wParam and the column in iSubItem. Text longer than 63 characters would come
// back cut short.
std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[64] = L"";
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// The chart as the dialog draws it, into a 32-bit bitmap of the control's size: what the screen
// would show, whatever covers the dialog there.
class ChartPicture {
public:
    // A negative height makes the DIB top-down, so GetPixel's y = 0 is the chart's top row.
    // OnDrawItem is called directly, so the picture does not depend on what is on screen.
    ChartPicture(CounterHistoryDialog& dialog) {
        HWND chart = GetDlgItem(dialog.window, IDC_HISTORY_CHART);
        GetClientRect(chart, &size);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, size.right, -size.bottom, 1, 32, BI_RGB};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_STATIC;
        item.CtlID = IDC_HISTORY_CHART;
        item.hwndItem = chart;
        item.hDC = dc;
        item.rcItem = size;
        dialog.OnDrawItem(&item);
    }
    ~ChartPicture() {
        // The original bitmap is selected back before deleting, because a bitmap still selected
        // into a DC is not deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Whether a column of the chart holds the colour anywhere.
    bool ColumnHolds(int x, COLORREF colour) const {
        for (int y = 0; y < size.bottom; ++y)
            if (GetPixel(dc, x, y) == colour) return true;
        return false;
    }
    RECT size = {};

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST(CounterHistoryDialog, ChartLatestChangesCopyAndClear) {
    std::wstring folder = MakeTestFolder(L"history-dialog");
    SetObjectStoreFolder(folder.c_str());
    SYSTEMTIME noon = {2026, 12, 0, 15, 12, 0, 0, 0};
    const DWORD now = HistoryTimeFromSystemTime(noon);
    // Fourteen days ago is outside the chart; thirteen days ago is its left day.
    RecordCounterChangeAt(kCounter, now - 14 * kDay, 0, 1);
    RecordCounterChangeAt(kCounter, now - 13 * kDay, 1, 2);
    RecordCounterChangeAt(kCounter, now - 13 * kDay + 5, 2, 3);
    RecordCounterChangeAt(kCounter, now - 3600, 3, 4);
    RecordCounterChangeAt(kCounter, now - 60, 4, 9);
    RecordCounterChangeAt(kCounter, now - 1, 9, 8);

    std::vector<HistoryEntry> entries;
    ASSERT_EQ(0u, ReadCounterHistory(kCounter, &entries));
    int counts[kHistoryDays];
    CountChangesPerDay(entries, now, counts);
    const int expected[kHistoryDays] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int i = 0; i < kHistoryDays; ++i) EXPECT_EQ(expected[i], counts[i]) << i;

    Probed<CounterHistoryDialog> dialog(kCounter, L"Cups, large");
    // A fixed now keeps the dialog's day slots the same as the counts checked above.
    dialog.now = now;
    dialog.probe = [&](CounterHistoryDialog& d) {
        EXPECT_EQ(L"History: Cups, large", ItemText(d.window, IDC_DIALOG_TITLE));
        // The dialog fills the visible area.
        RECT r, work;
        GetWindowRect(d.window, &r);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_EQ(work.right - work.left, r.right - r.left);
        HWND list = GetDlgItem(d.window, IDC_HISTORY_LIST);
        // Six rows, one per change, include the entry from the 1st, which the chart leaves out.
        // Row 0 is the newest, 9 to 8, and row 1 is 4 to 9, shown as +5.
        ASSERT_EQ(6, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(L"2026-12-15 11:59:59", CellText(list, 0, 0));
        EXPECT_EQ(L"8", CellText(list, 0, 1));
        EXPECT_EQ(L"-1", CellText(list, 0, 2));
        EXPECT_EQ(L"+5", CellText(list, 1, 2));
        EXPECT_EQ(L"2026-12-01 12:00:00", CellText(list, 5, 0));

        // Today's bar in its colour at the right; no bar on an empty day.
        ChartPicture chart(d);
        // Example: a chart 240 pixels wide gives slot = 240 / 14 = 17 and left = (240 - 238) / 2 =
        // 1, so today's middle column is 1 + 13 × 17 + 8 = 230.
        const int slot = chart.size.right / kHistoryDays;
        const int left = (chart.size.right - slot * kHistoryDays) / 2;
        EXPECT_TRUE(chart.ColumnHolds(left + 13 * slot + slot / 2, RGB(0xE0, 0x70, 0x10)));
        EXPECT_TRUE(chart.ColumnHolds(left + slot / 2, RGB(0x30, 0x60, 0xC0)));
        // Day 6 had no changes, so its slot must not hold the bar colour anywhere.
        EXPECT_FALSE(chart.ColumnHolds(left + 6 * slot + slot / 2, RGB(0x30, 0x60, 0xC0)));

        SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_HISTORY_COPY, BN_CLICKED), 0);
        std::wstring csv = ClipboardText();
        // The CSV must begin with its header followed by the oldest change. The counter name is
        // quoted because it contains a comma.
        EXPECT_EQ(0u, csv.find(L"Time,Counter,Value,Change\r\n"
                               L"2026-12-01T12:00:00,\"Cups, large\",1,+1\r\n"));
        EXPECT_NE(std::wstring::npos, csv.find(L"2026-12-15T11:59:59,\"Cups, large\",8,-1\r\n"));

        // No keeps the history; Yes empties it.
        WhenDialogShown(d.window, [](HWND box) { PostMessageW(box, WM_COMMAND, IDNO, 0); });
        SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_HISTORY_CLEAR, BN_CLICKED), 0);
        EXPECT_EQ(6, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        WhenDialogShown(d.window, [](HWND box) { PostMessageW(box, WM_COMMAND, IDYES, 0); });
        SendMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDC_HISTORY_CLEAR, BN_CLICKED), 0);
        EXPECT_EQ(0, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // Once the history is empty, Clear is disabled.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.window, IDC_HISTORY_CLEAR)));
        PostMessageW(d.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    EXPECT_EQ(IDOK, dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0));
    EXPECT_TRUE(dialog.probed);

    // Read back after the dialog closes, to show that Yes emptied the stored history, not only the
    // list.
    CloseCounterHistory();
    ASSERT_EQ(0u, ReadCounterHistory(kCounter, &entries));
    EXPECT_TRUE(entries.empty());
    // Closed again before the store folder is reset and the folder removed.
    CloseCounterHistory();
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
}

}  // namespace
