// The counter list: rows in position order, column widths, and the properties dialog of a row.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "resource.h"
#include "views/counter_list_window.h"
#include "views_test_support.h"

namespace {

// A test holds at most one list at a time, inside `parent`. TearDown destroys that parent, and the
// child list goes with it, before the base fixture's own teardown runs.
class CounterListTest : public ViewsTest {
protected:
    void TearDown() override {
        if (parent) DestroyWindow(parent);
        ViewsTest::TearDown();
    }

    // A list of the given width in a plain parent window, as the main frame makes it.
    CounterListWindow* MakeList(int width) {
        parent = CreateWindowExW(0, L"STATIC", L"frame", WS_POPUP | WS_VISIBLE, 0, 0, width, 268,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The window made by TheCounterListClass is cast to CounterListWindow. This helper returns
        // a value, and gtest's ASSERT macros only work in void functions, so it uses EXPECT and
        // leaves callers to ASSERT on the result.
        auto* list = static_cast<CounterListWindow*>(
            TheCounterListClass.Create(0, L"Counter List", WS_CHILD | WS_VISIBLE, 0, 0, width, 268,
                                       parent, nullptr, GetModuleHandleW(nullptr), nullptr));
        EXPECT_NE(nullptr, list);
        if (list) {
            EXPECT_NE(nullptr, list->listView);
        }
        return list;
    }

    std::wstring Cell(CounterListWindow* list, int row, int column) {
        // The cell text is read into a 64-character buffer. Longer text is cut off, and a missing
        // cell leaves an empty string.
        wchar_t text[64] = L"";
        ListView_GetItemText(list->listView, row, column, text, 64);
        return text;
    }

    // A tap on a row as the list view reports it: the row is the selection mark, then activated.
    void Activate(CounterListWindow* list, int row) {
        // The row is selected, focused and set as the selection mark before LVN_ITEMACTIVATE is
        // sent. The notification goes straight to the list window with the list view's id and
        // handle, as the list view itself would send it.
        ListView_SetItemState(list->listView, row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetSelectionMark(list->listView, row);
        NMITEMACTIVATE activate = {};
        activate.hdr.hwndFrom = list->listView;
        activate.hdr.idFrom = GetDlgCtrlID(list->listView);
        activate.hdr.code = LVN_ITEMACTIVATE;
        activate.iItem = row;
        SendMessageW(list->window, WM_NOTIFY, activate.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&activate));
    }

    HWND parent = nullptr;
};

TEST_F(CounterListTest, EmptyStoreGivesOnlyTheHeaders) {
    CounterListWindow* list = MakeList(240);
    ASSERT_NE(nullptr, list);
    HWND header = ListView_GetHeader(list->listView);
    EXPECT_EQ(2, Header_GetItemCount(header));
    EXPECT_EQ(0, ListView_GetItemCount(list->listView));
    wchar_t name[16] = L"", value[16] = L"";
    HDITEMW item = {};
    item.mask = HDI_TEXT;
    item.cchTextMax = 16;
    item.pszText = name;
    Header_GetItem(header, 0, &item);
    item.pszText = value;
    Header_GetItem(header, 1, &item);
    EXPECT_STREQ(L"Name", name);
    EXPECT_STREQ(L"Value", value);
    LONG_PTR style = GetWindowLongPtrW(list->listView, GWL_STYLE);
    // Only the view type and the single-selection bit are compared, so any other style bits may be
    // set.
    EXPECT_EQ(static_cast<LONG_PTR>(LVS_REPORT | LVS_SINGLESEL),
              style & (LVS_TYPEMASK | LVS_SINGLESEL));
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE),
              ListView_GetExtendedListViewStyle(list->listView) &
                  (LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE));
}

TEST_F(CounterListTest, RowsInPositionOrderWithShownAndHiddenCounters) {
    // The not-shown counter is added first but is expected last. The rows are therefore not in
    // insertion order: this one comes after the counters at positions 0 and 1.
    Add(L"Hidden", kNotShownPosition, 5);
    Add(L"Cups", 0, 12);
    Add(L"Laps", 1, -3);
    CounterListWindow* list = MakeList(240);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3, ListView_GetItemCount(list->listView));
    const wchar_t* rows[][2] = {{L"Cups", L"12"}, {L"Laps", L"-3"}, {L"Hidden", L"5"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rows[row][0], Cell(list, row, 0));
        EXPECT_EQ(rows[row][1], Cell(list, row, 1));
    }
}

TEST_F(CounterListTest, ColumnWidthsAreTwoThirdsAndOneThird) {
    // At width 240 the columns are 160 and 80. At width 239 the first column stays 160 and the
    // second is 239 / 3 = 79, rounded down by integer division.
    for (int width : {240, 239}) {
        CounterListWindow* list = MakeList(width);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(160, ListView_GetColumnWidth(list->listView, 0)) << width;
        EXPECT_EQ(width / 3, ListView_GetColumnWidth(list->listView, 1)) << width;
        // The parent is destroyed and reset for each width, so the next MakeList starts fresh and
        // TearDown does not destroy it a second time.
        DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(CounterListTest, RenamingInTheDialogUpdatesTheRowAndCancelDoesNot) {
    Add(L"Cups", 0, 12);
    CEOID laps = Add(L"Laps", 1, 4);
    CounterListWindow* list = MakeList(240);
    ASSERT_NE(nullptr, list);
    {
        // The name is edited and then the dialog is cancelled, so row 1 must still read Laps
        // afterwards.
        WhenShown dialog(L"Counter Edit", [](HWND d) {
            SetDlgItemTextW(d, IDC_COUNTER_NAME, L"Pages");
            Press(d, IDCANCEL);
        });
        Activate(list, 1);
        EXPECT_TRUE(dialog.Done());
    }
    EXPECT_EQ(L"Laps", Cell(list, 1, 0));
    {
        WhenShown dialog(L"Counter Edit", [](HWND d) {
            SetDlgItemTextW(d, IDC_COUNTER_NAME, L"Pages");
            Press(d, IDOK);
        });
        // Pressing OK with the new name changes only row 1, leaving row 0 as Cups. Read(laps) then
        // checks the counter with the id that Add returned, not just the list cell.
        Activate(list, 1);
        EXPECT_TRUE(dialog.Done());
    }
    EXPECT_EQ(L"Pages", Cell(list, 1, 0));
    EXPECT_EQ(L"Cups", Cell(list, 0, 0));
    EXPECT_STREQ(L"Pages", Read(laps).name);
}

}  // namespace
