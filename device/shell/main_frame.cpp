/*
 * Runs the program's main window: it opens the counter store, then shows the counters either as
 * the operate panel of panes or as the list window, and carries out the menu commands that change
 * counters or the view. RebuildView is the path that refreshes the view after New, Paste, Undo, a
 * skin change or new button bindings; it tears down through ClearView first, so panes, list and
 * count are replaced together. One UndoRecord is handed to the panes and the list, and Paste
 * records into it too. storeError carries a failed open from OnCreate to New, which offers a fresh
 * store before it adds a counter.
 */
#include "shell/main_frame.h"

#include <strsafe.h>

#include <new>

#include "counters/counter_clipboard.h"
#include "counters/counter_history.h"
#include "counters/counter_paste.h"
#include "counters/history_csv.h"
#include "counters/counter_store.h"
#include "pocketpc/database_files.h"
#include "resource.h"
#include "shell/about_dialog.h"
#include "shell/application.h"
#include "shell/save_failure.h"
#include "skins/counter_pane.h"
#include "skins/skin.h"
#include "skins/skin_dialog.h"
#include "views/counter_list_window.h"
#include "views/hardware_buttons_dialog.h"

namespace {
const wchar_t kHelpFile[] = L"Tallomat Help.htm#Main_Contents";
const wchar_t kMaxCountersText[] = L"The maximum number of counters has already been added.";
const wchar_t kMaxCountersTitle[] = L"Maximum Counters";
const wchar_t kPasteTitle[] = L"Paste";
const wchar_t kPasteNothingText[] =
    L"The clipboard holds no counters. Each line needs a name, a space and a value from -9999 "
    L"to 9999, as Copy All puts them. Nothing was changed.";
const wchar_t kPasteDoneFormat[] = L"Counters set: %d\nCounters added: %d\nLines skipped: %d";
const wchar_t kPasteFailedFormat[] =
    L"A counter could not be saved, so Paste stopped.\n\nCounters set: %d\nCounters added: %d";
const wchar_t kCopyHistoryTitle[] = L"Copy History";
const wchar_t kCopyHistoryFailedText[] = L"The history could not be put on the clipboard.";
const wchar_t kListText[] = L"List";
const wchar_t kOperateText[] = L"Operate";
const wchar_t kListTitle[] = L"Counter List";
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | 0x000B;
// Records in the store, shown or not.
const DWORD kMaxCounters = 6;
// The skin is first made for a view of this many counters.
const int kFirstSkinCount = 3;
// What the About box shows.
const wchar_t kVersionText[] = L"Version 1.0";
const int kBuildNumber = 1003;
const wchar_t kChipName[] = L"ARM";
const wchar_t kPlatformName[] = L"Pocket PC";
}  // namespace

MainFrame::MainFrame() {
    helpFile = kHelpFile;
    // The base is given rememberedCounter and its size as its settings block, so the counter to
    // focus is what it keeps.
    settings = &rememberedCounter;
    settingsSize = sizeof rememberedCounter;
}

MainFrame::~MainFrame() {
    // Unsaved history is written when the frame goes.
    CloseCounterHistory();
    // The skin and the memory DC are made in OnCreate and belong to the frame alone.
    delete skin;
    if (memoryDC) DeleteDC(memoryDC);
}

int MainFrame::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    // Any non-zero return makes WindowBase post WM_CLOSE, so a frame without skin or application
    // closes again.
    if (FrameWindow::OnCreate(hwnd, create) != 0) return 1;
    Application* program = TheApplication();
    if (!program) return 1;
    // The skin is first laid out for kFirstSkinCount counters; RebuildView sets the real count
    // once the store has been counted.
    skin = new (std::nothrow) Skin(window, kFirstSkinCount, *program);
    if (!skin) return 1;
    HDC dc = GetDC(window);
    // The memory DC matches the screen DC, so OnPaint can select the skin's background bitmap into
    // it and blit it.
    memoryDC = CreateCompatibleDC(dc);
    ReleaseDC(window, dc);
    // A store that cannot be opened has no counters to show: the view is the empty list, unless
    // the user starts a new store.
    storeError = OpenCounterStore(window);
    RebuildView();
    if (storeError != 0) OfferNewStore();
    return 0;
}

bool MainFrame::OfferNewStore() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WCHAR caption[64] = L"";
    WCHAR format[256] = L"";
    WCHAR path[MAX_PATH] = L"";
    WCHAR text[512] = L"";
    LoadStringW(module, IDS_APP_TITLE, caption, ARRAYSIZE(caption));
    // The message names the file on the device, so the user can find it.
    GetDatabaseFilePath(kCounterDatabaseName, path, MAX_PATH);
    // A file that another program holds is not damaged: it is neither set aside nor replaced.
    const bool inUse = storeError == ERROR_SHARING_VIOLATION;
    LoadStringW(module, inUse ? IDS_STORE_IN_USE : IDS_STORE_UNREADABLE, format, ARRAYSIZE(format));
    StringCchPrintfW(text, ARRAYSIZE(text), format, path);
    if (inUse) {
        MessageBoxW(window, text, caption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Only an explicit Yes sets the damaged file aside; No or closing the box keeps the empty view
    // and storeError.
    if (MessageBoxW(window, text, caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
    WCHAR keptAs[MAX_PATH] = L"";
    // keptAs receives the name the old file now has; if it cannot be moved, nothing is reopened
    // and storeError stays.
    if (SetDatabaseFileAside(kCounterDatabaseName, keptAs, MAX_PATH) != 0) return false;
    storeError = OpenCounterStore(window);
    RebuildView();
    LoadStringW(module, IDS_STORE_KEPT_AS, format, ARRAYSIZE(format));
    StringCchPrintfW(text, ARRAYSIZE(text), format, keptAs);
    MessageBoxW(window, text, caption, MB_OK);
    // The new name is reported even when the reopen fails, but only a successful reopen counts as
    // a new store.
    return storeError == 0;
}

void MainFrame::OnClose() {
    // Each pass ends one level (a menu, or the innermost dialog) and posts the close again, so a
    // message box over a dialog takes two passes before FrameWindow::OnClose runs.
    if (EndModalWindow()) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
    }
    FrameWindow::OnClose();
}

namespace {
// The visible dialog box (or message box) of this thread that `owner` owns, or null.
HWND OwnedDialog(HWND owner) {
    struct Search {
        HWND owner;
        HWND found;
    } search = {owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            WCHAR className[16] = L"";
            if (GetWindow(candidate, GW_OWNER) != s->owner || !IsWindowVisible(candidate) ||
                !GetClassNameW(candidate, className, ARRAYSIZE(className)) ||
                lstrcmpW(className, L"#32770") != 0)
                return TRUE;
            s->found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}  // namespace

bool MainFrame::EndModalWindow() {
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    // A menu that is open is ended before any dialog is looked at; the dialog, if any, is ended on
    // the next pass.
    if (GetGUIThreadInfo(GetCurrentThreadId(), &thread) &&
        (thread.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE))) {
        EndMenu();
        return true;
    }
    // The innermost of a chain of owned dialogs: a message box over a dialog over the frame.
    HWND innermost = nullptr;
    // Each step looks for a dialog owned by the one found before, so innermost ends as the last
    // link, e.g. frame, then dialog, then message box.
    for (HWND next = OwnedDialog(window); next; next = OwnedDialog(next)) innermost = next;
    if (!innermost) return false;
    // The dialog gets the same WM_COMMAND a tap on its Cancel button sends, so its own cancel
    // handling runs.
    SendMessageW(innermost, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(innermost, IDCANCEL)));
    return true;
}

void MainFrame::OnDestroy() {
    // The panes go before the frame object, so that none outlives the frame it calls.
    ClearView();
    FrameWindow::OnDestroy();
}

LRESULT MainFrame::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBITMAP background = skin ? skin->Background() : nullptr;
    // previous is null when there is no bitmap or no DC, or the selection failed; each case falls
    // back to the white fill.
    HGDIOBJ previous = background && memoryDC ? SelectObject(memoryDC, background) : nullptr;
    if (previous) {
        // The bitmap is copied from its top-left corner at the client's size, without scaling.
        BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
               memoryDC, 0, 0, SRCCOPY);
        // Released again, so that the skin can delete the bitmap when it changes.
        SelectObject(memoryDC, previous);
    } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    EndPaint(window, &paint);
    return 0;
}

void MainFrame::OnLButtonDown(int x, int y, UINT) {
    if (!skin) return;
    RECT area = skin->UndoRect();
    // The undo area only acts while a pane holds the focus, so a tap there in the list view does
    // nothing.
    if (PtInRect(&area, POINT{x, y}) && FocusedPane()) UndoLastChange();
}

DWORD MainFrame::UndoLastChange() {
    // A single value change is taken back through its pane, which writes the value and redraws;
    // the counter is matched by its store id, not by pane position.
    if (undo.HoldsValue()) {
        for (int i = 0; i < count; ++i) {
            CounterPane* pane = panes[i];
            if (!pane || pane->counterId != undo.ValueCounter()) continue;
            DWORD result = pane->SetValue(undo.Value());
            pane->TakeFocus();
            return result;
        }
        // The counter has no pane now: nothing to take back here.
        return 0;
    }
    if (undo.IsEmpty()) return 0;
    CEOID shown = 0;
    // Otherwise the record holds snapshots of whole counters; shown receives a counter to focus
    // after the restore, or stays 0.
    DWORD result = undo.RestoreCounters(&shown);
    if (shown) rememberedCounter = shown;
    // The view is rebuilt even after a failed restore, so it shows whatever the store holds now.
    RebuildView();
    if (result != 0) TellNotUndone(window);
    return result;
}

void MainFrame::OnSetFocus(HWND) { FocusRememberedPane(); }

void MainFrame::OnMenuCommand(WORD command) {
    switch (command) {
    case IDM_NEW:
        NewCounter();
        break;
    case IDM_LIST:
        ShowList();
        break;
    case IDM_OPERATE:
        ShowOperatePanel();
        break;
    case IDM_COPY_ALL:
        CopyAll();
        break;
    case IDM_PASTE:
        Paste();
        break;
    case IDM_COPY_HISTORY:
        CopyHistory();
        break;
    case IDM_UNDO:
        UndoLastChange();
        break;
    case IDM_ABOUT: {
        AboutDialog about(IDD_ABOUT, kVersionText, kBuildNumber, kChipName, kPlatformName);
        about.DoModal(instance, window, 0);
        break;
    }
    case IDM_HARDWARE_BUTTONS: {
        HardwareButtonsDialog buttons;
        // The new panes bind the new buttons.
        if (buttons.DoModal(instance, window, 0) == IDOK) RebuildView();
        break;
    }
    case IDM_SKINS: {
        SkinDialog skins(*skin);
        skins.DoModal(instance, window, 0);
        // A choice has taken effect, also after Cancel: the panes are laid out and painted in
        // the skin loaded now.
        RebuildView();
        // RDW_ALLCHILDREN makes the frame and every pane repaint in the new skin.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        break;
    }
    default:
        FrameWindow::OnMenuCommand(command);
        break;
    }
}

void MainFrame::ClearView() {
    // Emptied before the windows go, so that focus changes meanwhile find no pane.
    CounterPane* old[kMaxPanes];
    // The pointers are copied out first, so a pane that calls back into the frame while it closes
    // finds an empty panel.
    for (int i = 0; i < kMaxPanes; ++i) {
        old[i] = panes[i];
        panes[i] = nullptr;
    }
    count = 0;
    for (CounterPane* pane : old)
        if (pane) pane->OnClose();
    // list is cleared before the list window closes, for the same reason.
    if (CounterListWindow* shown = list) {
        list = nullptr;
        shown->OnClose();
    }
}

void MainFrame::RebuildView() {
    // ClearView has set count to 0, so a failed count below leaves found at 0 and the list is
    // shown.
    ClearView();
    DWORD shown = 0;
    // On an error the count stays what was counted before it.
    CountShownCounters(&shown);
    // A store written by something else may report more shown counters than there are slots.
    const int found = shown < static_cast<DWORD>(kMaxPanes) ? static_cast<int>(shown) : kMaxPanes;
    // The panel needs at least one shown counter; with none, or after ShowList set operateView to
    // 0, the list is built instead.
    if (found > 0 && operateView == 1) {
        skin->SetCounterCount(found);
        count = found;
        for (int i = 0; i < count; ++i)
            panes[i] = CounterPane::CreatePane(this, skin, &undo, instance, window, i);
        FocusRememberedPane();
    } else {
        count = found;
        // The list view lasts for one rebuild: operateView goes back to 1, so the next rebuild
        // shows the panel again when counters are shown.
        operateView = 1;
        RECT r;
        GetClientRect(window, &r);
        // The list fills the whole client area of the frame.
        list = static_cast<CounterListWindow*>(
            TheCounterListClass.Create(0, kListTitle, kListStyle, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, window, nullptr, instance, nullptr));
        if (list) list->undo = &undo;
    }
    OfferOtherView();
    InvalidateRect(window, nullptr, FALSE);
}

void MainFrame::FocusRememberedPane() {
    bool matched = false;
    for (int i = 0; i < count; ++i) {
        // Every pane showing the remembered counter takes the focus in turn; if none does, the
        // first pane gets it.
        if (panes[i] && panes[i]->counterId == rememberedCounter) {
            panes[i]->TakeFocus();
            matched = true;
        }
    }
    if (!matched && count > 0 && panes[0]) panes[0]->TakeFocus();
}

void MainFrame::RememberFocusedCounter() {
    if (CounterPane* pane = FocusedPane()) rememberedCounter = pane->counterId;
}

CounterPane* MainFrame::FocusedPane() {
    HWND focus = GetFocus();
    if (!focus) return nullptr;
    for (int i = 0; i < count; ++i)
        if (panes[i] && panes[i]->window == focus) return panes[i];
    return nullptr;
}

void MainFrame::FocusNeighbourPane(bool forward) {
    if (count <= 0) return;
    CounterPane* focused = FocusedPane();
    int i = 0;
    while (i < count && (!focused || panes[i] != focused)) ++i;
    if (i == count) i = 0;
    // Wraps around both ends: with 3 panes and the third focused, forward goes to 0; with no pane
    // focused, forward goes to 1 and backward to 2.
    if (forward)
        i = i + 1 < count ? i + 1 : 0;
    else
        i = i > 0 ? i - 1 : count - 1;
    if (panes[i]) panes[i]->TakeFocus();
}

void MainFrame::CopyAll() {
    if (!list) {
        bool append = false;
        for (int i = 0; i < count; ++i) {
            if (!panes[i]) continue;
            // The first line replaces the clipboard's text and every later line is appended.
            CopyCounterLine(window, panes[i]->counter, append);
            append = true;
        }
        return;
    }
    // The list has no panes: the counters come from the store, in position order.
    DWORD records = 0;
    // If the store cannot be counted, the clipboard is left as it was.
    if (CountCounters(&records) != 0) return;
    bool append = false;
    for (DWORD i = 0; i < records; ++i) {
        CounterRecord counter;
        CEOID id;
        // A record that cannot be read is left out, and the next one is still appended.
        if (ReadCounterAt(static_cast<WORD>(i), &counter, &id) != 0) continue;
        CopyCounterLine(window, counter, append);
        append = true;
    }
}

void MainFrame::Paste() {
    PasteLines lines = ParseCounterLines(ReadClipboardText(window));
    if (lines.counters.empty()) {
        MessageBoxW(window, kPasteNothingText, kPasteTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PasteOutcome outcome;
    // kMaxCounters caps the records that may exist after adding; outcome counts lines set, added
    // and skipped, even when a write stopped the paste.
    const DWORD error = ApplyPastedCounters(lines, kMaxCounters, &outcome);
    // One undo takes back all that was done, also when a write stopped it half-way.
    std::vector<CounterSnapshot> before;
    // Snapshots are taken only if the paste changed anything, and recorded in place of the
    // previous undo.
    if (SnapshotsBeforePaste(outcome, &before) == 0 && !before.empty())
        undo.RecordCounters(std::move(before));
    RebuildView();
    WCHAR text[160];
    if (error != 0)
        StringCchPrintfW(text, ARRAYSIZE(text), kPasteFailedFormat, outcome.set, outcome.added);
    else
        StringCchPrintfW(text, ARRAYSIZE(text), kPasteDoneFormat, outcome.set, outcome.added,
                         outcome.skipped);
    MessageBoxW(window, text, kPasteTitle,
                MB_OK | (error ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}

void MainFrame::CopyHistory() {
    std::vector<CounterHistoryRows> rows;
    CounterRecord counter;
    CEOID id;
    // Positions are read from 0 up; the first read that fails ends the list.
    for (WORD i = 0; ReadCounterAt(i, &counter, &id) == 0; ++i) {
        rows.push_back(CounterHistoryRows{counter.name, {}});
        ReadCounterHistory(id, &rows.back().entries);
    }
    if (!PutClipboardText(window, FormatHistoryCsv(rows)))
        MessageBoxW(window, kCopyHistoryFailedText, kCopyHistoryTitle, MB_OK | MB_ICONEXCLAMATION);
}

void MainFrame::NewCounter() {
    // A broken store must be replaced first; declining, or a failed reopen, adds nothing.
    if (storeError != 0 && !OfferNewStore()) return;
    DWORD records = 0;
    if (CountCounters(&records) != 0) {
        TellCounterNotAdded(window);
        return;
    }
    // The limit counts all records, shown or not, so New can refuse while fewer than six panes are
    // visible.
    if (records >= kMaxCounters) {
        MessageBoxW(window, kMaxCountersText, kMaxCountersTitle, MB_OK);
        return;
    }
    DWORD shownBefore = 0;
    // shownBefore is needed to tell whether the rebuilt panel grew by the new counter.
    if (CountShownCounters(&shownBefore) != 0) return;
    // Nothing was added: no counter to open as new.
    if (AddBlankCounter() != 0) {
        TellCounterNotAdded(window);
        return;
    }
    RebuildView();
    // The new counter is the last pane only when the panel grew by exactly that one.
    if (count == static_cast<int>(shownBefore) + 1 && panes[count - 1])
        panes[count - 1]->EditProperties(true);
}

void MainFrame::ShowList() {
    // RebuildView builds the list for this rebuild only and then sets operateView back to 1.
    operateView = 0;
    RebuildView();
}

void MainFrame::ShowOperatePanel() {
    operateView = 1;
    RebuildView();
}

void MainFrame::OfferOtherView() {
    // The list being open, not operateView, decides which item is offered, since RebuildView
    // always leaves operateView at 1.
    if (list)
        SwitchViewItem(IDM_LIST, IDM_OPERATE, kOperateText);
    else
        SwitchViewItem(IDM_OPERATE, IDM_LIST, kListText);
}

void MainFrame::SwitchViewItem(WORD from, WORD to, LPCWSTR text) {
    // The menu bar hands back the Options popup by its command id.
    auto popup = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, IDM_OPTIONS));
    // Already offering `to`: nothing to switch.
    if (!popup || !DeleteMenu(popup, from, MF_BYCOMMAND)) return;
    InsertMenuW(popup, IDM_SKINS, MF_BYCOMMAND | MF_STRING, to, text);
}

MainFrameClassInfo::MainFrameClassInfo(LPCWSTR className, WNDPROC windowProc)
    : FrameClassInfo(className, windowProc) {
    // The frame's class takes its small icon and menu bar from these resources.
    smallIconId = IDI_MAIN_SMALL;
    menuBarId = IDR_MAIN_MENU;
}

// Each window created with this class gets its own MainFrame object.
WindowBase* MainFrameClassInfo::CreateObject() { return new MainFrame; }
