// The main frame: its view by the number of counters, the view commands, New, the remembered
// counter, Copy All, the undo area, and the pictures that its skin leaves behind.
#include "operate_test_support.h"

#include "counters/counter_history.h"

namespace {

class MainFrameTest : public OperateTest {};

// Closes any properties dialog that opens while it lives, and remembers that one did.
class DialogGuard {
public:
    DialogGuard() {
        seen = false;
        timer = SetTimer(nullptr, 0, 20, Poll);
    }
    ~DialogGuard() { KillTimer(nullptr, timer); }
    static inline bool seen = false;

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
        if (HWND box = FindWindowW(L"#32770", L"Counter Edit")) {
            seen = true;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
    }
    UINT_PTR timer;
};

}  // namespace

TEST_F(MainFrameTest, FirstStartShowsTheSampleCounterFocused) {
    // No store at all in a new folder.
    OpenCounterStore(nullptr);
    std::wstring fresh = MakeTestFolder(L"operate-first");
    SetObjectStoreFolder(fresh.c_str());
    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(1, frame->count);
    ASSERT_EQ(1, PaneCount());
    EXPECT_STREQ(L"Sample", frame->panes[0]->counter.name);
    EXPECT_EQ(LargeView, frame->skin->View());
    EXPECT_EQ(nullptr, frame->list);
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    EXPECT_EQ(frame->panes[0]->counterId, frame->rememberedCounter);
    Close();
    OpenCounterStore(nullptr);
    SetObjectStoreFolder(storeFolder.c_str());
    RemoveFolder(fresh);
}

TEST_F(MainFrameTest, ShownCountersChooseTheView) {
    struct Case {
        int shown;
        int hidden;
        SkinView view;
    } cases[] = {{4, 0, LargeView}, {4, 2, LargeView}, {5, 0, SmallView}, {6, 0, SmallView}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        for (int i = 0; i < c.shown; ++i) Add((L"S" + std::to_wstring(i)).c_str(), i);
        for (int i = 0; i < c.hidden; ++i) Add((L"H" + std::to_wstring(i)).c_str(), 100 + i);
        ASSERT_NE(nullptr, Open());
        EXPECT_EQ(c.shown, frame->count);
        EXPECT_EQ(c.shown, PaneCount());
        EXPECT_EQ(c.view, frame->skin->View());
        for (int i = 0; i < c.shown; ++i) {
            RECT placed, expected = frame->skin->CounterRect(i);
            GetWindowRect(frame->panes[i]->window, &placed);
            MapWindowPoints(nullptr, frameWindow, reinterpret_cast<POINT*>(&placed), 2);
            EXPECT_TRUE(EqualRect(&placed, &expected)) << i;
            EXPECT_EQ(L"S" + std::to_wstring(i), frame->panes[i]->counter.name);
        }
        Close();
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameTest, MoreThanSixShownCountersGiveSixPanes) {
    // Written by something else: two counters share the last slot.
    for (int i = 0; i < 6; ++i) Add((L"S" + std::to_wstring(i)).c_str(), i);
    Add(L"Extra", 5);
    DWORD shown = 0;
    CountShownCounters(&shown);
    ASSERT_EQ(7u, shown);
    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(6, frame->count);
    EXPECT_EQ(6, PaneCount());
}

TEST_F(MainFrameTest, EmptyStoreShowsTheListAndTheItemStillReadsList) {
    ASSERT_NE(nullptr, Open());
    EXPECT_NE(nullptr, frame->list);
    EXPECT_EQ(0, PaneCount());
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"List", L"Skins"}),
              OptionsItems());
}

TEST_F(MainFrameTest, ListThenNewBringsBackThePanelWithTheNewCounter) {
    Add(L"One", 0);
    ASSERT_NE(nullptr, Open());
    Command(IDM_LIST);
    ASSERT_NE(nullptr, frame->list);
    RECT client, list;
    GetClientRect(frameWindow, &client);
    GetClientRect(frame->list->window, &list);
    EXPECT_TRUE(EqualRect(&client, &list));
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
              OptionsItems());

    // The dialog opens over the rebuilt panel, on the new counter as new.
    bool panelWhileDialog = false;
    WhenShown dialog(L"Counter Edit", [&](HWND box) {
        panelWhileDialog = frame->list == nullptr && frame->count == 2 && PaneCount() == 2;
        SetDlgItemTextW(box, IDC_COUNTER_NAME, L"Fresh");
        Press(box, IDOK);
    });
    Command(IDM_NEW);
    EXPECT_TRUE(dialog.Done());
    EXPECT_TRUE(panelWhileDialog);
    EXPECT_EQ(nullptr, frame->list);
    ASSERT_EQ(2, PaneCount());
    EXPECT_STREQ(L"Fresh", frame->panes[1]->counter.name);
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
              OptionsItems());

    // Operate switches the item back without changing the view.
    HWND firstPane = frame->panes[0]->window;
    Command(IDM_OPERATE);
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"List", L"Skins"}),
              OptionsItems());
    EXPECT_EQ(2, PaneCount());
    EXPECT_EQ(nullptr, frame->list);
    EXPECT_FALSE(IsWindow(firstPane));  // rebuilt, as every view command does
}

TEST_F(MainFrameTest, NewWithSixCountersShownOrNotOnlyTellsTheLimit) {
    for (int hidden : {0, 3}) {
        SCOPED_TRACE(hidden);
        for (int i = 0; i < 6; ++i)
            Add((L"C" + std::to_wstring(i)).c_str(), i < 6 - hidden ? i : 100 + i);
        ASSERT_NE(nullptr, Open());
        const std::vector<std::wstring> before = NamesInOrder();
        std::wstring text;
        WhenShown box(L"Maximum Counters", [&](HWND shown) {
            text = MessageText(shown);
            Press(shown, IDOK);
        });
        DialogGuard guard;
        Command(IDM_NEW);
        EXPECT_TRUE(box.Done());
        EXPECT_EQ(L"The maximum number of counters has already been added.", text);
        EXPECT_FALSE(DialogGuard::seen);
        EXPECT_EQ(before, NamesInOrder());
        EXPECT_EQ(6 - hidden, PaneCount());
        Close();
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameTest, NewThatCannotAddOpensNoDialog) {
    Add(L"Old", 0);
    ASSERT_NE(nullptr, Open());
    // A store file held open without sharing cannot be replaced: every write fails.
    HANDLE held = CreateFileW(CounterStoreFile(storeFolder).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    DialogGuard guard;
    Command(IDM_NEW);
    CloseHandle(held);
    EXPECT_FALSE(DialogGuard::seen);
    EXPECT_EQ(1u, Count());
    EXPECT_EQ(1, PaneCount());
}

TEST_F(MainFrameTest, FocusedCounterIsRememberedAcrossARestart) {
    Add(L"A", 0);
    Add(L"B", 1);
    CEOID third = Add(L"C", 2);
    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    frame->panes[2]->TakeFocus();
    EXPECT_EQ(third, frame->rememberedCounter);
    Close();
    CEOID saved = 0;
    DWORD size = sizeof saved;
    ASSERT_EQ(ERROR_SUCCESS, settings.application.ReadValue(L"Options", nullptr, &saved, &size));
    EXPECT_EQ(third, saved);

    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(frame->panes[2], frame->FocusedPane());
    // After the counter was deleted, pane 0 gets the focus and becomes the remembered one.
    Close();
    DeleteCounter(third);
    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    EXPECT_EQ(frame->panes[0]->counterId, frame->rememberedCounter);
}

TEST_F(MainFrameTest, FocusReturnsToTheRememberedPaneWhenTheFrameGetsIt) {
    Add(L"A", 0);
    Add(L"B", 1);
    ASSERT_NE(nullptr, Open());
    frame->panes[1]->TakeFocus();
    SetFocus(frameWindow);
    EXPECT_EQ(frame->panes[1], frame->FocusedPane());
}

TEST_F(MainFrameTest, UndoAreaTakesBackTheLastChangeOnlyWithAFocusedPane) {
    Add(L"A", 0, 5);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    RECT undo = frame->skin->UndoRect();
    const LPARAM inUndo = MAKELPARAM((undo.left + undo.right) / 2, (undo.top + undo.bottom) / 2);
    Tap(pane);
    ASSERT_EQ(6, Read(pane->counterId).value);

    SetFocus(nullptr);
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    EXPECT_EQ(6, Read(pane->counterId).value);

    pane->TakeFocus();
    // Outside the area nothing happens; inside it the change goes.
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(undo.left - 1, undo.top));
    EXPECT_EQ(6, Read(pane->counterId).value);
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    EXPECT_EQ(5, Read(pane->counterId).value);
    EXPECT_EQ(5, pane->counter.value);
}

TEST_F(MainFrameTest, CopyAllCopiesThePanesOrTheStoreInTheListView) {
    Add(L"One", 0, 1);
    Add(L"Two", 1, -2);
    Add(L"Hidden", 100, 3);
    ASSERT_NE(nullptr, Open());
    Command(IDM_COPY_ALL);
    EXPECT_EQ(L"One 1\r\nTwo -2", ClipboardText());
    Command(IDM_LIST);
    Command(IDM_COPY_ALL);
    EXPECT_EQ(L"One 1\r\nTwo -2\r\nHidden 3", ClipboardText());
}

TEST_F(MainFrameTest, BackgroundIsPaintedAndReleasedForTheSkinToDelete) {
    for (int i = 0; i < 4; ++i) Add((L"C" + std::to_wstring(i)).c_str(), i);
    ASSERT_NE(nullptr, Open());
    HDC dc = GetDC(frameWindow);
    EXPECT_EQ(kBackColour, GetPixel(dc, 2, 2));
    ReleaseDC(frameWindow, dc);

    // The background is painted and let go again: a bitmap still selected into the surface
    // could not be deleted by the skin. (Wine defers such a deletion and counts no objects for
    // GetGuiResources, so the surface itself is asked.)
    HBITMAP background = frame->skin->Background();
    EXPECT_NE(static_cast<HGDIOBJ>(background), GetCurrentObject(frame->memoryDC, OBJ_BITMAP));

    // Four to five counters and back, then a skin change: each deletes the painted background.
    CEOID fifth = Add(L"C4", 4);
    frame->RebuildView();
    UpdateWindow(frameWindow);
    EXPECT_EQ(SmallView, frame->skin->View());
    EXPECT_EQ(0u, GetObjectType(background));

    background = frame->skin->Background();
    DeleteCounter(fifth);
    frame->RebuildView();
    UpdateWindow(frameWindow);
    EXPECT_EQ(LargeView, frame->skin->View());
    EXPECT_EQ(0u, GetObjectType(background));

    background = frame->skin->Background();
    frame->skin->SelectFile(L"test.ini");
    frame->skin->Preload(frame->count);
    RedrawWindow(frameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(0u, GetObjectType(background));
}

namespace {
void PutClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}
}  // namespace

TEST_F(MainFrameTest, PasteSaysWhatItDidAndOneUndoTakesItBackUnlessATapCameAfter) {
    Add(L"A", 0, 5);
    Add(L"B", 1, 2);
    ASSERT_NE(nullptr, Open());
    RECT undo = frame->skin->UndoRect();
    const LPARAM inUndo = MAKELPARAM((undo.left + undo.right) / 2, (undo.top + undo.bottom) / 2);
    std::wstring said;
    auto paste = [&](const std::wstring& text) {
        PutClipboard(text);
        said.clear();
        WhenShown box(L"Paste", [&](HWND b) {
            said = MessageText(b);
            PostMessageW(b, WM_COMMAND, IDOK, 0);
        });
        Command(IDM_PASTE);
    };
    auto values = [&] {
        std::wstring all;
        for (int i = 0; i < frame->count; ++i)
            all += std::wstring(frame->panes[i]->counter.name) + L"=" +
                   std::to_wstring(Read(frame->panes[i]->counterId).value) + L" ";
        return all;
    };

    paste(L"no value here\r\nA 99999\r\n");
    EXPECT_NE(std::wstring::npos, said.find(L"Nothing was changed")) << said;
    EXPECT_EQ(L"A=5 B=2 ", values());

    paste(L"A 10\r\nNew 3\r\nbad\r\n");
    EXPECT_EQ(L"Counters set: 1\nCounters added: 1\nLines skipped: 1", said);
    EXPECT_EQ(L"A=10 B=2 New=3 ", values());
    std::vector<HistoryEntry> history;
    ReadCounterHistory(frame->panes[0]->counterId, &history);
    ASSERT_EQ(1u, history.size());
    EXPECT_EQ(5, history[0].change);

    frame->panes[0]->TakeFocus();
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    EXPECT_EQ(L"A=5 B=2 ", values());

    // A tap after the Paste is the last change: the undo takes back the tap only.
    paste(L"A 10\nNew 3");
    Tap(frame->panes[1]);
    EXPECT_EQ(L"A=10 B=3 New=3 ", values());
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    EXPECT_EQ(L"A=10 B=2 New=3 ", values());
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    EXPECT_EQ(L"A=10 B=3 New=3 ", values());
}

TEST_F(MainFrameTest, HistoryOfATappedCounterCopiedShownAndDeletedWithIt) {
    Add(L"Cups, large", 0, 5);
    Add(L"Tea", 1, 0);
    ASSERT_NE(nullptr, Open());
    Tap(frame->panes[0]);
    Key(frame->panes[0], VK_DOWN);
    Tap(frame->panes[1]);
    Command(IDM_COPY_HISTORY);
    std::wstring csv = ClipboardText();
    EXPECT_EQ(0u, csv.find(L"Time,Counter,Value,Change\r\n")) << csv;
    EXPECT_NE(std::wstring::npos, csv.find(L",\"Cups, large\",6,+1\r\n")) << csv;
    EXPECT_NE(std::wstring::npos, csv.find(L",\"Cups, large\",5,-1\r\n")) << csv;
    EXPECT_NE(std::wstring::npos, csv.find(L",Tea,1,+1\r\n")) << csv;

    int rows = -1;
    {
        WhenShown dialog(L"History", [&](HWND d) {
            rows = static_cast<int>(
                SendMessageW(GetDlgItem(d, IDC_HISTORY_LIST), LVM_GETITEMCOUNT, 0, 0));
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        });
        SendMessageW(frame->panes[0]->window, WM_COMMAND, IDM_HISTORY, 0);
    }
    EXPECT_EQ(2, rows);

    const CEOID cups = frame->panes[0]->counterId;
    SendMessageW(frame->panes[0]->window, WM_COMMAND, IDM_DELETE, 0);
    Pump();
    std::vector<HistoryEntry> history;
    ReadCounterHistory(cups, &history);
    EXPECT_TRUE(history.empty());
    // Kept over a restart of the store: Tea's change.
    OpenCounterStore(nullptr);
    ReadCounterHistory(frame->panes[0]->counterId, &history);
    EXPECT_EQ(1u, history.size());
}
