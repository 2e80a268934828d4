/*
 * Creates a report-style list view over the window and fills it once, at creation, with each
 * counter's name and value, keeping the counter's id in each row. Activating a row reads that
 * counter again by its id and opens CounterPropertiesDialog for it. After OK, only the row's name
 * is rewritten.
 */
#include "views/counter_list_window.h"

#include <commctrl.h>

#include "counters/counter_store.h"
#include "resource.h"
#include "views/counter_properties_dialog.h"

namespace {

const UINT kListViewId = 1;
const int kHeaderLength = 32;
const int kValueLength = 8;  // "-32768" and its terminator
// An index past the end makes the list view append the row, so rows keep the order in which they
// are read.
const int kAppendItem = 0x7FFF;

void InsertColumn(HWND listView, HINSTANCE instance, int column, UINT textId, int width) {
    WCHAR text[kHeaderLength] = L"";
    LoadStringW(instance, textId, text, kHeaderLength);
    LVCOLUMNW settings = {};
    settings.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    settings.fmt = LVCFMT_LEFT;
    settings.cx = width;
    settings.pszText = text;
    settings.iSubItem = column;
    ListView_InsertColumn(listView, column, &settings);
}

}  // namespace

int CounterListWindow::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    // Without its control the window stays, empty.
    listView = CreateWindowExW(0, WC_LISTVIEWW, L"ListView",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | LVS_REPORT | LVS_SINGLESEL,
                               create->x, create->y, create->cx, create->cy, hwnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListViewId)),
                               create->hInstance, nullptr);
    if (listView) {
        int width = create->cx;
        // The name column takes two thirds of the width and the value column one third: 240 pixels
        // gives 160 and 80.
        InsertColumn(listView, create->hInstance, 0, IDS_LIST_NAME, width - width / 3);
        InsertColumn(listView, create->hInstance, 1, IDS_LIST_VALUE, width / 3);
        ListView_SetExtendedListViewStyle(listView, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
        FillRows();
    }
    return WindowBase::OnCreate(hwnd, create);
}

void CounterListWindow::FillRows() {
    CounterRecord counter;
    CEOID id = 0;
    // Position order: the shown counters first, then the others; a counter that cannot be read
    // ends the list.
    for (WORD index = 0; ReadCounterAt(index, &counter, &id) == 0; ++index) {
        LVITEMW row = {};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = kAppendItem;
        row.pszText = counter.name;
        // The id stored here is what EditActivatedRow uses to find the record again.
        row.lParam = static_cast<LPARAM>(id);
        int at = ListView_InsertItem(listView, &row);
        // A failed insert stops the fill instead of setting a value on a row that does not exist.
        if (at < 0) break;
        WCHAR value[kValueLength];
        wsprintfW(value, L"%d", counter.value);
        ListView_SetItemText(listView, at, 1, value);
    }
}

LRESULT CounterListWindow::OnNotify(NMHDR* header) {
    // Only item activation from its own list view is handled here; every other notification goes
    // to WindowBase.
    if (header->hwndFrom != listView || header->code != static_cast<UINT>(LVN_ITEMACTIVATE))
        return WindowBase::OnNotify(header);
    EditActivatedRow();
    return 0;
}

// A tap on a row: the counter's properties; after OK the row shows the name as it now is.
void CounterListWindow::EditActivatedRow() {
    // With no row marked, nothing opens.
    int row = ListView_GetSelectionMark(listView);
    if (row < 0) return;
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!ListView_GetItem(listView, &item)) return;
    CEOID id = static_cast<CEOID>(item.lParam);
    CounterRecord counter;
    // The record is read fresh by its id, so the dialog edits what is stored, not the row's text.
    if (ReadCounterById(id, &counter) != 0) return;
    CounterPropertiesDialog dialog(&counter, id, FALSE);
    dialog.undo = undo;
    // The value column is left as it was. A Cancel or a deletion ends with IDCANCEL and changes no
    // text.
    if (dialog.DoModal(instance, window, 0) == IDOK)
        ListView_SetItemText(listView, row, 0, counter.name);
}

CounterListClassInfo::CounterListClassInfo(LPCWSTR className, WNDPROC windowProc)
    : WindowClassInfo(className, windowProc) {}

WindowBase* CounterListClassInfo::CreateObject() { return new CounterListWindow; }
