// The main frame: its view by the number of counters, the view commands, New, the remembered
// counter, Copy All, the undo area, and the pictures that its skin leaves behind.
#include "operate_test_support.h"

#include "counters/counter_history.h"

namespace {

class MainFrameTest : public OperateTest {};

// Closes any properties dialog that opens while it lives, and remembers that one did.
class DialogGuard {
public:
    // Each guard clears seen, so it reports only dialogs that open while it lives.
    DialogGuard() {
        seen = false;
        // A timer with no window is delivered through this thread's message dispatch, modal loops
        // included, so Poll runs while a command's dialog or message box is waiting.
        timer = SetTimer(nullptr, 0, 20, Poll);
    }
    ~DialogGuard() { KillTimer(nullptr, timer); }
    // Shared by all guards, so only one guard should be alive at a time.
    static inline bool seen = false;

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
        // "#32770" is the system dialog class. The dialog is found by its caption, and the close
        // is posted so it runs inside the dialog's own loop.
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
    // A folder with no store yields exactly one sample counter in the large view. The list is not
    // shown, and that pane is both focused and remembered.
    EXPECT_EQ(1, frame->count);
    ASSERT_EQ(1, PaneCount());
    EXPECT_STREQ(L"Sample", frame->panes[0]->counter.name);
    EXPECT_EQ(LargeView, frame->skin->View());
    EXPECT_EQ(nullptr, frame->list);
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    EXPECT_EQ(frame->panes[0]->counterId, frame->rememberedCounter);
    Close();
    // Points back to the fixture's store folder before removing the temporary one, so TearDown
    // works on its own store.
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
            // Screen coordinates are mapped into the frame's client space, where the skin's
            // CounterRect places each pane.
            MapWindowPoints(nullptr, frameWindow, reinterpret_cast<POINT*>(&placed), 2);
            EXPECT_TRUE(EqualRect(&placed, &expected)) << i;
            EXPECT_EQ(L"S" + std::to_wstring(i), frame->panes[i]->counter.name);
        }
        Close();
        // Starting the fixture again gives each case an empty store.
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameTest, MoreThanSixShownCountersGiveSixPanes) {
    // Written by something else: two counters share the last slot.
    for (int i = 0; i < 6; ++i) Add((L"S" + std::to_wstring(i)).c_str(), i);
    // Position 5 is already taken by S5, so seven counters are shown while six slots exist.
    Add(L"Extra", 5);
    DWORD shown = 0;
    CountShownCounters(&shown);
    ASSERT_EQ(7u, shown);
    ASSERT_NE(nullptr, Open());
    // The frame stops at six panes, although seven counters count as shown.
    EXPECT_EQ(6, frame->count);
    EXPECT_EQ(6, PaneCount());
}

TEST_F(MainFrameTest, EmptyStoreShowsTheListAndOffersOperate) {
    ASSERT_NE(nullptr, Open());
    EXPECT_NE(nullptr, frame->list);
    EXPECT_EQ(0, PaneCount());
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
              OptionsItems());
    // With no counter, Operate shows the list again, and still offers Operate.
    Command(IDM_OPERATE);
    EXPECT_NE(nullptr, frame->list);
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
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
    // The list fills the frame's whole client area.
    EXPECT_TRUE(EqualRect(&client, &list));
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
              OptionsItems());

    // The dialog opens over the rebuilt panel, on the new counter as new.
    bool panelWhileDialog = false;
    WhenShown dialog(L"Counter Edit", [&](HWND box) {
        // Taken while the edit dialog is up: the list is already gone and both counters have
        // panes, so New rebuilt the panel before opening the dialog.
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
    // The panel is back, so Options offers the list again.
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"List", L"Skins"}),
              OptionsItems());

    // Operate from the list rebuilds the panel and offers the list.
    Command(IDM_LIST);
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"Operate", L"Skins"}),
              OptionsItems());
    HWND listWindow = frame->list->window;
    Command(IDM_OPERATE);
    EXPECT_FALSE(IsWindow(listWindow));
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Copy All", L"Paste", L"Copy History",
                                         L"Buttons", L"List", L"Skins"}),
              OptionsItems());
    EXPECT_EQ(2, PaneCount());
    EXPECT_EQ(nullptr, frame->list);
}

TEST_F(MainFrameTest, NewWithSixCountersShownOrNotOnlyTellsTheLimit) {
    for (int hidden : {0, 3}) {
        SCOPED_TRACE(hidden);
        for (int i = 0; i < 6; ++i)
            Add((L"C" + std::to_wstring(i)).c_str(), i < 6 - hidden ? i : 100 + i);
        ASSERT_NE(nullptr, Open());
        const std::vector<std::wstring> before = NamesInOrder();
        std::wstring text;
        WhenShown box(L"Maximum Counters", ReadThenPress(&text, IDOK));
        DialogGuard guard;
        Command(IDM_NEW);
        EXPECT_TRUE(box.Done());
        // The limit message appears, no edit dialog opens, the order of names stays the same, and
        // only the shown counters have panes.
        EXPECT_EQ(L"The maximum number of counters has already been added.", text);
        EXPECT_FALSE(DialogGuard::seen);
        EXPECT_EQ(before, NamesInOrder());
        EXPECT_EQ(6 - hidden, PaneCount());
        Close();
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameTest, NewThatCannotAddSaysSoAndOpensNoDialog) {
    RestartWithWholeFileWrites();
    Add(L"Old", 0);
    ASSERT_NE(nullptr, Open());
    StoreWriteBlock block(storeFolder);
    ASSERT_TRUE(block.Holds());
    MessageBoxes boxes;
    DialogGuard guard;
    // With store writes blocked, New reports the failure in one box and opens no edit dialog. The
    // store and the panes keep their single counter.
    Command(IDM_NEW);
    EXPECT_FALSE(DialogGuard::seen);
    EXPECT_EQ(std::vector<std::wstring>{L"No counter could be added:\nthe counters file cannot be\n"
                                        L"written."},
              MessageBoxes::texts);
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
    // The remembered counter is stored as the unnamed value of the Options key, in the raw bytes
    // of a CEOID.
    ASSERT_EQ(ERROR_SUCCESS, settings.application.ReadValue(L"Options", nullptr, &saved, &size));
    EXPECT_EQ(third, saved);

    ASSERT_NE(nullptr, Open());
    // After reopening, the pane of the remembered counter gets the focus again.
    EXPECT_EQ(frame->panes[2], frame->FocusedPane());
    // After the counter was deleted, pane 0 gets the focus and becomes the remembered one.
    Close();
    DeleteCounter(third);
    ASSERT_NE(nullptr, Open());
    // Once the remembered counter is gone, pane 0 takes the focus and its counter becomes the
    // remembered one.
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    EXPECT_EQ(frame->panes[0]->counterId, frame->rememberedCounter);
}

TEST_F(MainFrameTest, FocusReturnsToTheRememberedPaneWhenTheFrameGetsIt) {
    Add(L"A", 0);
    Add(L"B", 1);
    ASSERT_NE(nullptr, Open());
    frame->panes[1]->TakeFocus();
    SetFocus(frameWindow);
    // Giving the frame the focus hands it on to the remembered pane, not to pane 0.
    EXPECT_EQ(frame->panes[1], frame->FocusedPane());
}

TEST_F(MainFrameTest, UndoAreaTakesBackTheLastChangeOnlyWithAFocusedPane) {
    Add(L"A", 0, 5);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    RECT undo = frame->skin->UndoRect();
    // The client point at the centre of the skin's undo area.
    const LPARAM inUndo = MAKELPARAM((undo.left + undo.right) / 2, (undo.top + undo.bottom) / 2);
    Tap(pane);
    ASSERT_EQ(6, Read(pane->counterId).value);

    // With no pane focused, a press in the undo area leaves 6 in place.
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

// Every field of a counter, as the store holds it, but for its identifier.
void ExpectSameCounter(const CounterRecord& expected, const CounterRecord& actual) {
    EXPECT_STREQ(expected.name, actual.name);
    EXPECT_STREQ(expected.image, actual.image);
    EXPECT_STREQ(expected.sound, actual.sound);
    EXPECT_EQ(expected.value, actual.value);
    EXPECT_EQ(expected.resetValue, actual.resetValue);
    EXPECT_EQ(expected.position, actual.position);
    EXPECT_EQ(expected.hardwareKey, actual.hardwareKey);
    EXPECT_EQ(expected.action, actual.action);
    // The boolean fields are compared through ! so that any two nonzero values count as equal.
    EXPECT_EQ(!expected.locked, !actual.locked);
    EXPECT_EQ(!expected.showName, !actual.showName);
    EXPECT_EQ(!expected.soundOn, !actual.soundOn);
}

TEST_F(MainFrameTest, DeleteIsTakenBackWithEveryFieldItsPlaceItsButtonAndItsPane) {
    Add(L"A", 0);
    CEOID b = Add(L"B", 1, 42);
    Add(L"C", 2);
    Add(L"Hidden", kNotShownPosition);
    CounterRecord full = Read(b);
    full.resetValue = -12;
    full.action = -1;
    full.showName = FALSE;
    full.soundOn = FALSE;
    // Every optional field is set away from its default, so the restore has to carry each one
    // back.
    full.hardwareKey = VK_APP3;
    wcscpy(full.image, L"cup.jpg");
    wcscpy(full.sound, L"bell.wav");
    // Rewritten at position 1, its own place, after the changes.
    ASSERT_EQ(0u, WriteCounter(b, full, 1, FALSE));
    ASSERT_NE(nullptr, Open());
    RECT area = frame->skin->UndoRect();
    const LPARAM inUndo = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    // The undo area, then Ctrl+Z's command: two ways to the same undo.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        SendMessageW(frame->panes[1]->window, WM_COMMAND, IDM_DELETE, 0);
        Pump();
        ASSERT_EQ(2, PaneCount());
        // The deletion removes only B. The hidden counter stays in the store, and two panes are
        // left.
        EXPECT_EQ((std::vector<std::wstring>{L"A", L"C", L"Hidden"}), NamesInOrder());
        if (way == 0)
            SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
        else
            Command(IDM_UNDO);
        Pump();
        // Both ways give B back with every field, its position between A and C, its pane, and the
        // focus.
        EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"Hidden"}), NamesInOrder());
        ASSERT_EQ(3, PaneCount());
        CounterPane* back = frame->panes[1];
        ExpectSameCounter(full, Read(back->counterId));
        EXPECT_STREQ(L"B", back->counter.name);
        EXPECT_EQ(back, frame->FocusedPane());
    }
    // Its button counts it again.
    SendMessageW(frame->panes[1]->window, WM_CHAR, VK_APP3, 1);
    // The restored button binding still works, and with action -1 the value counts 42 to 41.
    EXPECT_EQ(41, Read(frame->panes[1]->counterId).value);
    // One step back and forth: undo, undo brings the count again; undo of a deletion twice
    // deletes again.
    Command(IDM_UNDO);
    EXPECT_EQ(42, Read(frame->panes[1]->counterId).value);
    Command(IDM_UNDO);
    EXPECT_EQ(41, Read(frame->panes[1]->counterId).value);
    SendMessageW(frame->panes[1]->window, WM_COMMAND, IDM_DELETE, 0);
    Command(IDM_UNDO);
    Command(IDM_UNDO);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"C", L"Hidden"}), NamesInOrder());
    Command(IDM_UNDO);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"Hidden"}), NamesInOrder());
}

TEST_F(MainFrameTest, TheLastCounterDeletedComesBackWithCtrlZFromTheList) {
    CEOID only = Add(L"Only", 0, 9);
    CounterRecord before = Read(only);
    ASSERT_NE(nullptr, Open());
    SendMessageW(frame->panes[0]->window, WM_COMMAND, IDM_DELETE, 0);
    Pump();
    EXPECT_EQ(0u, Count());
    EXPECT_NE(nullptr, frame->list);
    // Ctrl+Z goes through the main window's accelerators.
    HACCEL keys = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ACCEL table[8];
    int entries = CopyAcceleratorTableW(keys, table, 8);
    bool ctrlZ = false;
    for (int i = 0; i < entries; ++i)
        if (table[i].key == 'Z' && (table[i].fVirt & FCONTROL) && table[i].cmd == IDM_UNDO)
            ctrlZ = true;
    EXPECT_TRUE(ctrlZ);
    Command(IDM_UNDO);
    ASSERT_EQ(1, PaneCount());
    // Undo from the list view brings the only counter back with every field and with a pane.
    ExpectSameCounter(before, Read(frame->panes[0]->counterId));
}

TEST_F(MainFrameTest, CopyAllCopiesThePanesOrTheStoreInTheListView) {
    Add(L"One", 0, 1);
    Add(L"Two", 1, -2);
    Add(L"Hidden", 100, 3);
    ASSERT_NE(nullptr, Open());
    Command(IDM_COPY_ALL);
    // In the panel view only counters that have panes are copied, one "name value" per line,
    // joined by CRLF. The list view copies the hidden counter too.
    EXPECT_EQ(L"One 1\r\nTwo -2", ClipboardText());
    Command(IDM_LIST);
    Command(IDM_COPY_ALL);
    EXPECT_EQ(L"One 1\r\nTwo -2\r\nHidden 3", ClipboardText());
}

TEST_F(MainFrameTest, BackgroundIsPaintedAndReleasedForTheSkinToDelete) {
    for (int i = 0; i < 4; ++i) Add((L"C" + std::to_wstring(i)).c_str(), i);
    ASSERT_NE(nullptr, Open());
    HDC dc = GetDC(frameWindow);
    // The skin's background colour appears at the client point (2, 2).
    EXPECT_EQ(kBackColour, GetPixel(dc, 2, 2));
    ReleaseDC(frameWindow, dc);

    // The background is painted and let go again: a bitmap still selected into the surface
    // could not be deleted by the skin. (Wine defers such a deletion and counts no objects for
    // GetGuiResources, so the surface itself is asked.)
    HBITMAP background = frame->skin->Background();
    // After painting, the background bitmap is no longer selected into the frame's memory DC.
    EXPECT_NE(static_cast<HGDIOBJ>(background), GetCurrentObject(frame->memoryDC, OBJ_BITMAP));

    // Four to five counters and back, then a skin change: each deletes the painted background.
    CEOID fifth = Add(L"C4", 4);
    frame->RebuildView();
    UpdateWindow(frameWindow);
    EXPECT_EQ(SmallView, frame->skin->View());
    // GetObjectType returns 0 for a handle that is no longer a GDI object, so the old background
    // was deleted when the view changed.
    EXPECT_EQ(0u, GetObjectType(background));

    background = frame->skin->Background();
    DeleteCounter(fifth);
    frame->RebuildView();
    UpdateWindow(frameWindow);
    EXPECT_EQ(LargeView, frame->skin->View());
    EXPECT_EQ(0u, GetObjectType(background));

    background = frame->skin->Background();
    // Loading another skin file and preloading it for the current count deletes the previous
    // background on redraw.
    frame->skin->SelectFile(L"test.ini");
    frame->skin->Preload(frame->count);
    RedrawWindow(frameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(0u, GetObjectType(background));
}

TEST_F(MainFrameTest, ADamagedCountersFileIsExplainedLeftAsItIsAndSetAsideForANewOne) {
    Add(L"A", 0);
    const std::wstring file = CounterStoreFile(storeFolder);
    // Overwrites the store with bytes that it cannot read as a store.
    const std::vector<BYTE> damaged(96, 0x5A);
    ASSERT_TRUE(WriteFileBytes(file, damaged));
    // A file already bearing the first name that a damaged file is kept under stays as it is.
    const std::vector<BYTE> earlier(8, 0x11);
    ASSERT_TRUE(WriteFileBytes(file + L".damaged", earlier));

    std::wstring told;
    {
        // The prompt is answered No, so the file is left untouched and the list is shown.
        WhenShown box(L"Tallomat", ReadThenPress(&told, IDNO));
        ASSERT_NE(nullptr, Open());
        EXPECT_TRUE(box.Done());
    }
    EXPECT_NE(std::wstring::npos, told.find(L"The counters file could not\nbe read"));
    // The message carries the store's path from its first backslash on.
    EXPECT_NE(std::wstring::npos, told.find(file.substr(file.find(L'\\'))));
    EXPECT_NE(nullptr, frame->list);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadFileBytes(file, &bytes));
    EXPECT_EQ(damaged, bytes);

    // New offers it again; Yes sets the damaged file aside and starts a new store, on which New
    // goes on.
    std::wstring keptAs;
    WhenShown offer(L"Tallomat", [](HWND shown) { Press(shown, IDYES); });
    // Two boxes in turn: the offer to set the file aside, answered Yes, and then the message that
    // says where the file was kept.
    WhenShown kept(L"Tallomat", ReadThenPress(&keptAs, IDOK));
    DialogGuard guard;
    Command(IDM_NEW);
    EXPECT_TRUE(offer.Done());
    EXPECT_TRUE(kept.Done());
    EXPECT_TRUE(DialogGuard::seen);
    // ".damaged" is already taken by another file, so the damaged store goes to ".damaged2", and
    // the earlier file keeps its bytes.
    EXPECT_NE(std::wstring::npos, keptAs.find(L"Tallomat.cedb.damaged2"));
    ASSERT_TRUE(ReadFileBytes(file + L".damaged2", &bytes));
    EXPECT_EQ(damaged, bytes);
    ASSERT_TRUE(ReadFileBytes(file + L".damaged", &bytes));
    EXPECT_EQ(earlier, bytes);
    // The new store starts with the single sample counter, and the edit dialog that New opens is
    // then cancelled by the guard.
    EXPECT_EQ(std::vector<std::wstring>{L"Sample"}, NamesInOrder());
    EXPECT_EQ(1, PaneCount());
}

TEST_F(MainFrameTest, ACountersFileThatAnotherProgramHoldsIsSaidToBeInUseAndNeverSetAside) {
    Add(L"A", 0);
    CloseCounterStore();
    const std::wstring file = CounterStoreFile(storeFolder);
    std::vector<BYTE> before, bytes;
    ASSERT_TRUE(ReadFileBytes(file, &before));
    // The lock that a program holds while it has the store open, taken once this process's
    // store has let go of it (from a thread of its own).
    HANDLE lock = INVALID_HANDLE_VALUE;
    // Tries for up to 5 seconds, every 10 ms, to open the lock file exclusively. It succeeds only
    // after this process's store has released it, and it is deleted again when closed.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(10)) {
        lock = CreateFileW((file + L".lock").c_str(), GENERIC_READ | DELETE, 0, nullptr,
                           OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock != INVALID_HANDLE_VALUE) break;
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    std::wstring told, toldAtNew;
    {
        WhenShown box(L"Tallomat", ReadThenPress(&told, IDOK));
        ASSERT_NE(nullptr, Open());
        EXPECT_TRUE(box.Done());
    }
    // A store held by another program is reported as in use, with its path.
    EXPECT_NE(std::wstring::npos, told.find(L"in use by\nanother program"));
    EXPECT_NE(std::wstring::npos, told.find(file.substr(file.find(L'\\'))));
    // New says so again and neither sets the file aside nor starts a new one.
    {
        WhenShown box(L"Tallomat", ReadThenPress(&toldAtNew, IDOK));
        DialogGuard guard;
        Command(IDM_NEW);
        EXPECT_TRUE(box.Done());
        EXPECT_FALSE(DialogGuard::seen);
    }
    // New repeats the same message word for word and opens no edit dialog.
    EXPECT_EQ(told, toldAtNew);
    // Closing the handle releases the lock. The store's bytes are unchanged, and no ".damaged"
    // copy was made.
    CloseHandle(lock);
    ASSERT_TRUE(ReadFileBytes(file, &bytes));
    EXPECT_EQ(before, bytes);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((file + L".damaged").c_str()));
}

TEST_F(MainFrameTest, PasteSaysWhatItDidAndOneUndoTakesItBackUnlessATapCameAfter) {
    Add(L"A", 0, 5);
    Add(L"B", 1, 2);
    ASSERT_NE(nullptr, Open());
    RECT undo = frame->skin->UndoRect();
    const LPARAM inUndo = MAKELPARAM((undo.left + undo.right) / 2, (undo.top + undo.bottom) / 2);
    std::wstring said;
    auto paste = [&](const std::wstring& text) {
        ASSERT_TRUE(PutClipboardText(text));
        said.clear();
        // Reads the message text when the box appears, then posts OK to close it.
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
    // The line without a value and the line "A 99999" are both rejected, so nothing is changed and
    // A and B keep 5 and 2.
    EXPECT_NE(std::wstring::npos, said.find(L"Nothing was changed")) << said;
    EXPECT_EQ(L"A=5 B=2 ", values());

    paste(L"A 10\r\nNew 3\r\nbad\r\n");
    // Each line is counted once: "A 10" sets A, "New 3" adds a counter, and "bad" is skipped.
    EXPECT_EQ(L"Counters set: 1\nCounters added: 1\nLines skipped: 1", said);
    EXPECT_EQ(L"A=10 B=2 New=3 ", values());
    std::vector<HistoryEntry> history;
    ReadCounterHistory(frame->panes[0]->counterId, &history);
    ASSERT_EQ(1u, history.size());
    // A's history holds the paste as a change of +5, from 5 to 10.
    EXPECT_EQ(5, history[0].change);

    frame->panes[0]->TakeFocus();
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    // One undo takes back the whole paste: A returns to 5 and New is removed.
    EXPECT_EQ(L"A=5 B=2 ", values());
    ReadCounterHistory(frame->panes[0]->counterId, &history);
    ASSERT_EQ(2u, history.size());  // the undo is a change of its own
    EXPECT_EQ(-5, history[1].change);
    // Undo again brings the whole Paste back.
    frame->panes[0]->TakeFocus();
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    EXPECT_EQ(L"A=10 B=2 New=3 ", values());

    // A tap after the Paste is the last change: the undo takes back the tap only.
    paste(L"A 11\nNew 4");
    EXPECT_EQ(L"Counters set: 2\nCounters added: 0\nLines skipped: 0", said);
    Tap(frame->panes[1]);
    EXPECT_EQ(L"A=11 B=3 New=4 ", values());
    SendMessageW(frameWindow, WM_LBUTTONDOWN, MK_LBUTTON, inUndo);
    Pump();
    // The tap on B (2 to 3) came after the paste, so the undo takes back only that tap and the
    // pasted values stay.
    EXPECT_EQ(L"A=11 B=2 New=4 ", values());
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
    // The CSV begins with its header line. A name containing a comma is quoted, and each change
    // has an explicit sign.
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
    // The history dialog lists only the focused counter's two changes, not Tea's.
    EXPECT_EQ(2, rows);

    const CEOID cups = frame->panes[0]->counterId;
    SendMessageW(frame->panes[0]->window, WM_COMMAND, IDM_DELETE, 0);
    Pump();
    std::vector<HistoryEntry> history;
    ReadCounterHistory(cups, &history);
    // Deleting the counter also deletes its history.
    EXPECT_TRUE(history.empty());
    ASSERT_EQ(1, frame->count);

    // The delete taken back brings the counter back with its history, over a restart too.
    Command(IDM_UNDO);
    ASSERT_EQ(2, frame->count);
    ASSERT_STREQ(L"Cups, large", frame->panes[0]->counter.name);
    const CEOID back = frame->panes[0]->counterId;
    // The store is opened again before reading, so the history is read back from disk rather than
    // from memory.
    OpenCounterStore(nullptr);
    ReadCounterHistory(back, &history);
    ASSERT_EQ(2u, history.size());
    EXPECT_EQ(6, history[0].value);
    // The restored history keeps its entries in order: the tap to 6, then the key down to 5. Tea
    // keeps its single entry.
    EXPECT_EQ(5, history[1].value);
    ReadCounterHistory(frame->panes[1]->counterId, &history);
    EXPECT_EQ(1u, history.size());
}
