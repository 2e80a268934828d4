// Counter panes: counting and its limits, undo, erasing, the context menus and their commands,
// the keys and the hardware button, and what a pane paints.
#include <memory>

#include "operate_test_support.h"

namespace {

class CounterPaneTest : public OperateTest {
protected:
    // A counter's flags as the properties dialog would leave them.
    void Set(CEOID id, SHORT value, signed char action, bool locked = false, BYTE key = 0) {
        CounterRecord record = Read(id);
        record.value = value;
        record.action = action;
        record.locked = locked;
        record.hardwareKey = key;
        ASSERT_EQ(0u, WriteCounter(id, record, record.position, FALSE));
    }
};

// Watches a pane's window: erase messages, and the context menu it opens, which it closes.
struct PaneWatch {
    // Counters shared by every pane that has been attached; Attach zeroes them, so each count
    // covers only what happened since the last Attach.
    static inline int erases = 0;
    static inline int paints = 0;
    static inline std::vector<std::wstring> menuItems;
    static inline RECT menuRect = {};
    // Only one previous procedure is kept, so only the most recently attached pane is watched
    // correctly.
    static inline WNDPROC original = nullptr;

    static void Attach(HWND pane) {
        erases = 0;
        paints = 0;
        menuItems.clear();
        SetRectEmpty(&menuRect);
        // SetWindowLongPtrW installs Proc and returns the procedure it replaced, which Proc then
        // calls for every message, so the pane behaves exactly as before while being counted.
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_ERASEBKGND) ++erases;
        if (message == WM_PAINT) ++paints;
        // For WM_INITMENUPOPUP the menu handle comes in wParam. Each item's text is read by
        // position, cut at 31 characters, and added in menu order. A second popup before the next
        // Attach appends its items to the same list.
        if (message == WM_INITMENUPOPUP) {
            auto menu = reinterpret_cast<HMENU>(wParam);
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[32] = L"";
                GetMenuStringW(menu, i, text, 32, MF_BYPOSITION);
                menuItems.push_back(text);
            }
        }
        // Once the menu's modal loop goes idle, lParam is the menu window. Its screen rectangle is
        // kept, and EndMenu closes the menu so the pane's call that opened it returns and the test
        // goes on without a user.
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            GetWindowRect(reinterpret_cast<HWND>(lParam), &menuRect);
            EndMenu();
        }
        return CallWindowProcW(original, window, message, wParam, lParam);
    }
};

}  // namespace

// With action -1, value 5 counts down to 4. The first undo returns 0 and restores 5. A second undo
// swaps back to 4, so an undo record works in both directions. The pane's own copy follows the
// store.
TEST_F(CounterPaneTest, TapCountsByTheActionAndUndoSwapsBack) {
    CEOID id = Add(L"Down", 0);
    Set(id, 5, -1);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    Tap(pane);
    EXPECT_EQ(4, Read(id).value);
    EXPECT_EQ(0u, frame->UndoLastChange());
    EXPECT_EQ(5, Read(id).value);
    frame->UndoLastChange();
    EXPECT_EQ(4, Read(id).value);
    EXPECT_EQ(4, pane->counter.value);
}

// A stored action counts up when above 0 and down otherwise, by one, as its marker shows: a
// tap, Enter and the hardware button alike.
TEST_F(CounterPaneTest, AnyStoredActionCountsByOneInTheDirectionItsMarkerShows) {
    // action > 0 steps +1, anything else steps -1, including 0 and -128. Every step is one,
    // whatever the stored magnitude.
    struct Case {
        signed char action;
        int step;
    } cases[] = {{1, 1}, {5, 1}, {127, 1}, {0, -1}, {-1, -1}, {-7, -1}, {-128, -1}};
    CEOID id = Add(L"Step", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // Starting at 100 keeps all three steps far from the ±9999 limits. For action -7 the
        // values go 99, 98, 97.
        Set(id, 100, c.action, false, VK_APP1);
        // The frame is reopened for each case and closed at the end, so each pane reads the flags
        // that Set just wrote.
        ASSERT_NE(nullptr, Open());
        CounterPane* pane = frame->panes[0];
        EXPECT_EQ(CountStep(pane->counter), c.step);
        EXPECT_TRUE(Capture(pane).Shows(c.step > 0 ? kUpColour : kDownColour));
        Tap(pane);
        EXPECT_EQ(100 + c.step, Read(id).value);
        Key(pane, VK_RETURN);
        EXPECT_EQ(100 + 2 * c.step, Read(id).value);
        // An lParam of 1 is a repeat count of one with bit 30 clear, so the character counts as a
        // fresh press of the bound button.
        SendMessageW(pane->window, WM_CHAR, VK_APP1, 1);
        EXPECT_EQ(100 + 3 * c.step, Read(id).value);
        Close();
    }
}

// The values stop at ±9999. The case {9998, 1} still takes one real step and lands on the limit.
TEST_F(CounterPaneTest, AtTheLimitATapWritesAndPaintsNothing) {
    struct Case {
        SHORT value;
        signed char action;
        SHORT after;
    } cases[] = {{9999, 1, 9999},
                 {9999, 5, 9999},
                 {-9999, -1, -9999},
                 {-9999, -100, -9999},
                 {9998, 1, 9999}};
    CEOID id = Add(L"Edge", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Set(id, c.value, c.action);
        ASSERT_NE(nullptr, Open());
        CounterPane* pane = frame->panes[0];
        // Pending paints are flushed before watching, so the paint counter sees only what the tap
        // causes.
        UpdateWindow(pane->window);
        PaneWatch::Attach(pane->window);
        Tap(pane);
        EXPECT_EQ(c.after, Read(id).value);
        // One paint when the value changed, none when the tap hit the limit. For 9999 with action
        // 5, nothing is written and nothing is painted.
        EXPECT_EQ(c.value != c.after ? 1 : 0, PaneWatch::paints);
        // Tap again at the limit: the undo record now holds the unchanged value.
        Tap(pane);
        // For the 9998 case the first tap gives 9999. The second tap leaves an undo record holding
        // 9999, so this undo restores 9999, not 9998.
        frame->UndoLastChange();
        EXPECT_EQ(c.after, Read(id).value);
        Close();
    }
}

TEST_F(CounterPaneTest, LockedCounterIgnoresTapsKeysResetAndUndo) {
    CEOID id = Add(L"Locked", 0);
    Set(id, 7, 1, true);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    Tap(pane);
    Key(pane, VK_UP);
    Key(pane, VK_RETURN);
    // Reset is called directly on the pane, yet it too leaves a locked counter at 7, as does the
    // undo that follows.
    pane->Reset();
    frame->UndoLastChange();
    EXPECT_EQ(7, Read(id).value);
    EXPECT_EQ(7, pane->counter.value);
}

TEST_F(CounterPaneTest, UndoFindsTheCounterOnItsNewPaneAfterARebuild) {
    CEOID id = Add(L"A", 0);
    Set(id, 1, 1);
    ASSERT_NE(nullptr, Open());
    // The tap takes the value 1 to 2 in the store before RebuildView replaces every pane.
    Tap(frame->panes[0]);
    frame->RebuildView();
    // Undo still returns 0 and restores 1 both in the store and in the copy held by the pane that
    // replaced the tapped one.
    EXPECT_EQ(0u, frame->UndoLastChange());
    EXPECT_EQ(1, Read(id).value);
    EXPECT_EQ(1, frame->panes[0]->counter.value);
}

TEST_F(CounterPaneTest, AFailedWriteIsNotShownAndIsToldOnceUntilAWriteSucceeds) {
    RestartWithWholeFileWrites();
    CEOID id = Add(L"Laps", 0, 3);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    MessageBoxes boxes;
    // While the block holds the store folder, writes to the store fail. Holds confirms the block
    // actually took effect before anything is tapped.
    auto block = std::make_unique<StoreWriteBlock>(storeFolder);
    ASSERT_TRUE(block->Holds());
    Tap(pane);
    // Exactly one message box, naming the counter in double quotes.
    ASSERT_EQ(1u, MessageBoxes::texts.size());
    EXPECT_NE(std::wstring::npos, MessageBoxes::texts[0].find(L"\"Laps\""));
    // The value that could not be written is not shown. The pane keeps 3, the same as the store.
    EXPECT_EQ(3, pane->counter.value);
    EXPECT_EQ(3, Read(id).value);
    // Copy puts the name, a space and the shown value on the clipboard.
    SendMessageW(pane->window, WM_COMMAND, IDM_COPY, 0);
    EXPECT_EQ(L"Laps 3", ClipboardText());
    // More taps, a key and a lock while it lasts: nothing changes, and no further box.
    Tap(pane);
    Key(pane, VK_UP);
    // Locking also goes through a write, so while the block lasts it leaves the counter unlocked,
    // both in the pane and in the store, and it adds no box.
    SendMessageW(pane->window, WM_COMMAND, IDM_LOCK, 0);
    // Processes anything the tap, key and command posted before the box count is checked.
    Pump();
    EXPECT_EQ(1u, MessageBoxes::texts.size());
    EXPECT_EQ(3, pane->counter.value);
    EXPECT_FALSE(pane->counter.locked);
    EXPECT_FALSE(Read(id).locked);

    block->Release();
    // With the block released, the tap writes 4, and that success re-arms the failure message.
    Tap(pane);
    EXPECT_EQ(4, Read(id).value);
    EXPECT_EQ(4, pane->counter.value);
    // After a write that succeeded, the next failure is told again.
    block = std::make_unique<StoreWriteBlock>(storeFolder);
    Tap(pane);
    // The second failure adds exactly one box, for two in total, and the store keeps 4.
    EXPECT_EQ(2u, MessageBoxes::texts.size());
    EXPECT_EQ(4, Read(id).value);
    block.reset();
}

TEST_F(CounterPaneTest, AHeldHardwareButtonCountsOnce) {
    CEOID id = Add(L"A", 0);
    Set(id, 0, 1, false, VK_APP1);
    ASSERT_NE(nullptr, Open());
    // Key data of a key that was already down (bit 30): the repeats of a held button.
    const LPARAM firstPress = 1, repeat = 1 | (1 << 30);
    SendMessageW(frame->panes[0]->window, WM_CHAR, VK_APP1, firstPress);
    // Five repeats that follow the first press add nothing, so the value goes 0 to 1 only.
    for (int i = 0; i < 5; ++i) SendMessageW(frame->panes[0]->window, WM_CHAR, VK_APP1, repeat);
    EXPECT_EQ(1, Read(id).value);
}

// Each case is a start value and a step of ±1. An erase is expected only when the printed width
// changes: 9 to 10 (width 1 to 2) erases, 10 to 11 does not; -1001 to -1000 stays at 5 characters,
// while -1000 to -999 drops to 4.
TEST_F(CounterPaneTest, ErasesOnlyWhenThePrintedLengthChanges) {
    struct Case {
        SHORT from;
        signed char action;
        bool erases;
    } cases[] = {{9, 1, true},   {10, 1, false},  {0, -1, true},     {-9, -1, true},
                 {99, 1, true},  {-11, 1, false}, {999, 1, true},    {-999, -1, true},
                 {5, -1, false}, {-1, 1, true},   {-1001, 1, false}, {-1000, 1, true}};
    CEOID id = Add(L"Len", 0);
    ASSERT_NE(nullptr, Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Set(id, c.from, c.action);
        // Rebuilding gives a fresh pane that reads the flags just written, so the window watched
        // below is the current one.
        frame->RebuildView();
        CounterPane* pane = frame->panes[0];
        // Paints the new pane fully before watching, so the initial erase is not counted.
        UpdateWindow(pane->window);
        PaneWatch::Attach(pane->window);
        // SetValue is given value plus action directly. This equals one count only because every
        // action in the table is ±1.
        pane->SetValue(pane->counter.value + pane->counter.action);
        // Forces the resulting paint now, so any erase has happened before the count is checked.
        UpdateWindow(pane->window);
        EXPECT_EQ(c.erases ? 1 : 0, PaneWatch::erases);
    }
}

TEST_F(CounterPaneTest, PrintedLengthCountsTheMinusSign) {
    struct Case {
        int value;
        int length;
    } cases[] = {{0, 1},    {9, 1},    {10, 2},    {-1, 2},   {-9, 2},   {99, 2},
                 {100, 3},  {-10, 3},  {-99, 3},   {999, 3},  {1000, 4}, {-100, 4},
                 {9999, 4}, {-999, 4}, {-1000, 5}, {-9999, 5}};
    // The minus sign counts as one character: -1000 prints as 5 characters, 0 as 1.
    for (const Case& c : cases) EXPECT_EQ(c.length, PrintedLength(c.value)) << c.value;
}

// The unlocked counter's menu has six items. The locked one lacks Delete and Reset and offers
// Unlock in place of Lock.
TEST_F(CounterPaneTest, HoldOpensTheContextMenuOfALockedOrUnlockedCounter) {
    Add(L"Open", 0);
    CEOID locked = Add(L"Locked", 1);
    Set(locked, 3, 1, true);
    ASSERT_NE(nullptr, Open());
    struct Case {
        int pane;
        std::vector<std::wstring> items;
    } cases[] = {{0, {L"Copy", L"Delete", L"History", L"Lock", L"Properties", L"Reset"}},
                 {1, {L"Copy", L"History", L"Properties", L"Unlock"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        CounterPane* pane = frame->panes[c.pane];
        PaneWatch::Attach(pane->window);
        // The button goes down and stays down: a hold.
        const SHORT before = pane->counter.value;
        // Posted with no matching button-up, so the pane sees a press that lasts, as a hold would.
        PostMessageW(pane->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 12));
        // Runs the posted press. The menu that opens is read and closed by PaneWatch while it is
        // idle.
        Pump();
        EXPECT_EQ(c.items, PaneWatch::menuItems);
        // At the press point on the screen.
        POINT press = {30, 12};
        ClientToScreen(pane->window, &press);
        // The menu's top-left corner lies within 2 pixels of the screen point of the press.
        EXPECT_NEAR(press.x, PaneWatch::menuRect.left, 2);
        EXPECT_NEAR(press.y, PaneWatch::menuRect.top, 2);
        // A hold does not count, and it moves the focus to the held pane.
        EXPECT_EQ(before, Read(pane->counterId).value);
        EXPECT_EQ(pane, frame->FocusedPane());
    }
}

TEST_F(CounterPaneTest, ContextCommandsChangeTheCounter) {
    CEOID a = Add(L"A", 0);
    CEOID b = Add(L"B", 1);
    Set(a, 12, 1);
    // resetValue has no parameter in Set, so it is written through a direct record write; Reset is
    // then expected to go to 4 instead of 0.
    CounterRecord record = Read(a);
    record.resetValue = 4;
    WriteCounter(a, record, 0, FALSE);
    ASSERT_NE(nullptr, Open());
    auto command = [&](int pane, WORD id) {
        // The command arrives as a notification code of 0, as a menu choice would, and Pump runs
        // whatever the command posted.
        SendMessageW(frame->panes[pane]->window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        Pump();
    };
    command(0, IDM_LOCK);
    EXPECT_TRUE(Read(a).locked);
    command(0, IDM_UNLOCK);
    EXPECT_FALSE(Read(a).locked);
    command(0, IDM_RESET);
    EXPECT_EQ(4, Read(a).value);
    command(0, IDM_COPY);
    EXPECT_EQ(L"A 4", ClipboardText());
    // After Delete one counter is left, with one pane, and B moves into pane 0.
    command(0, IDM_DELETE);
    EXPECT_EQ(1u, Count());
    ASSERT_EQ(1, PaneCount());
    EXPECT_EQ(b, frame->panes[0]->counterId);

    // Properties rebuilds the panel after the dialog, whatever its result.
    HWND before = frame->panes[0]->window;
    // The edit dialog is cancelled as soon as it appears.
    WhenShown dialog(L"Counter Edit", [](HWND box) { Press(box, IDCANCEL); });
    command(0, IDM_PROPERTIES);
    EXPECT_TRUE(dialog.Done());
    // Even after Cancel the old pane window is destroyed, which shows that the panel was rebuilt.
    EXPECT_FALSE(IsWindow(before));
    EXPECT_EQ(1, PaneCount());
}

TEST_F(CounterPaneTest, KeysCountByOneAndMoveBetweenPanes) {
    CEOID down = Add(L"Down", 0);
    Add(L"B", 1);
    Add(L"C", 2);
    // An action of -1 sets only the direction used by Return and a tap. Up and Down count +1 and
    // -1 whatever the action is.
    Set(down, 0, -1);
    ASSERT_NE(nullptr, Open());
    CounterPane* first = frame->panes[0];
    Key(first, VK_UP);
    EXPECT_EQ(1, Read(down).value);
    Key(first, VK_DOWN);
    Key(first, VK_DOWN);
    EXPECT_EQ(-1, Read(down).value);
    Key(first, VK_RETURN);
    // From -1, Return follows the action down to -2.
    EXPECT_EQ(-2, Read(down).value);

    // Left from the first pane wraps round to the last pane, and Right from the last wraps round
    // to the first.
    Key(first, VK_LEFT);
    EXPECT_EQ(frame->panes[2], frame->FocusedPane());
    Key(frame->panes[2], VK_RIGHT);
    EXPECT_EQ(frame->panes[0], frame->FocusedPane());
    Key(frame->panes[0], VK_RIGHT);
    EXPECT_EQ(frame->panes[1], frame->FocusedPane());
}

TEST_F(CounterPaneTest, BoundHardwareButtonCountsItsPane) {
    Add(L"A", 0);
    CEOID bound = Add(L"B", 1);
    Set(bound, 10, 1, false, VK_APP2);
    ASSERT_NE(nullptr, Open());
    ASSERT_EQ(frame->panes[0], frame->FocusedPane());
    // F6 stands for the second application button.
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F6;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Real keyboard input, a press followed by a release. It goes through the system input queue,
    // so it is awaited with Until rather than checked at once.
    SendInput(2, keys, sizeof(INPUT));
    EXPECT_TRUE(Until([&] { return Read(bound).value == 11; }));
    // The button both counts its own pane and moves the focus to it, away from pane 0.
    EXPECT_EQ(frame->panes[1], frame->FocusedPane());
    // Another key code, or an unbound button, counts nothing.
    SendMessageW(frame->panes[1]->window, WM_CHAR, VK_APP1, 1);
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F5;
    SendInput(2, keys, sizeof(INPUT));
    // Waits until F5 reads as released, so the whole input has been delivered before the value is
    // checked.
    Until([&] { return GetAsyncKeyState(VK_F5) == 0; });
    Pump();
    EXPECT_EQ(11, Read(bound).value);
}

TEST_F(CounterPaneTest, ValueIsPaintedInTheSkinsFontAndColourRightAligned) {
    CEOID id = Add(L"A", 0);
    Set(id, 1234, 1);
    ASSERT_NE(nullptr, Open());
    CounterPane* pane = frame->panes[0];
    Picture picture = Capture(pane);
    RECT text = frame->skin->TextRect(0);
    // The smallest box that holds every pixel in the value colour, which is the drawn digits.
    RECT drawn = picture.BoxOf(kValueColour);
    ASSERT_FALSE(IsRectEmpty(&drawn));
    // The skin's font gives the width of "1234"; the text ends at the right of the text box.
    HDC dc = GetDC(pane->window);
    HGDIOBJ old = SelectObject(dc, frame->skin->ValueFont(dc));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, L"1234", 4, &extent);
    // The previous font is put back before the DC is released, as GDI requires.
    SelectObject(dc, old);
    ReleaseDC(pane->window, dc);
    // Right-aligned: the digits end within 3 pixels of the text box's right edge, are within 4
    // pixels of the font's width for "1234", and are centred vertically within 3 pixels.
    EXPECT_NEAR(text.right, drawn.right, 3);
    EXPECT_NEAR(extent.cx, drawn.right - drawn.left, 4);
    EXPECT_NEAR((text.top + text.bottom) / 2, (drawn.top + drawn.bottom) / 2, 3);
    EXPECT_GT(drawn.left, text.left);
}

TEST_F(CounterPaneTest, ActiveMarkerOnlyOnTheFocusedPane) {
    Add(L"A", 0);
    Add(L"B", 1);
    ASSERT_NE(nullptr, Open());
    frame->panes[0]->TakeFocus();
    EXPECT_TRUE(Capture(frame->panes[0]).Shows(kActiveColour));
    EXPECT_FALSE(Capture(frame->panes[1]).Shows(kActiveColour));
    frame->panes[1]->TakeFocus();
    EXPECT_FALSE(Capture(frame->panes[0]).Shows(kActiveColour));
    RECT marker = Capture(frame->panes[1]).BoxOf(kActiveColour);
    // The marker is 9 pixels square, and only the focused pane shows it.
    EXPECT_EQ(9, marker.right - marker.left);
    EXPECT_EQ(9, marker.bottom - marker.top);
}

TEST_F(CounterPaneTest, StateMarkerShowsLockBeforeTheDirection) {
    struct Case {
        signed char action;
        bool locked;
        COLORREF shown;
    } cases[] = {{1, false, kUpColour},
                 {-1, false, kDownColour},
                 {-1, true, kLockColour},
                 {1, true, kLockColour}};
    CEOID id = Add(L"A", 0);
    for (const Case& c : cases) {
        // Both flags go into one traced number: action -1 with the lock on traces as -9.
        SCOPED_TRACE(static_cast<int>(c.action) * 10 + c.locked);
        Set(id, 0, c.action, c.locked);
        ASSERT_NE(nullptr, Open());
        Picture picture = Capture(frame->panes[0]);
        RECT text = frame->skin->TextRect(0);
        RECT marker = picture.BoxOf(c.shown);
        // The marker's bottom-right corner sits 2 pixels in from the text box's bottom-right
        // corner.
        EXPECT_EQ(text.right - 2, marker.right);
        EXPECT_EQ(text.bottom - 2, marker.bottom);
        // Only one state colour appears, so a lock hides the direction marker.
        for (COLORREF other : {kUpColour, kDownColour, kLockColour})
            if (other != c.shown) {
                EXPECT_FALSE(picture.Shows(other));
            }
        // Transparent where the picture has its key colour.
        EXPECT_FALSE(picture.Shows(kKeyColour));
        Close();
    }
}

TEST_F(CounterPaneTest, NameIsWrittenFromTheTextBoxTopLeftWithoutAPicture) {
    Add(L"Tally", 0);
    ASSERT_NE(nullptr, Open());
    ASSERT_TRUE(frame->panes[0]->counter.showName);
    RECT text = frame->skin->TextRect(0);
    // Box of the pixels in the name colour. The name is shown by default (showName is asserted
    // above).
    RECT name = Capture(frame->panes[0]).BoxOf(kNameColour);
    ASSERT_FALSE(IsRectEmpty(&name));
    // The name starts within 2 pixels of the text box's left edge, within 6 pixels of its top, and
    // stays in the upper half.
    EXPECT_NEAR(text.left, name.left, 2);
    EXPECT_LT(name.top - text.top, 6);
    EXPECT_LE(name.bottom, (text.top + text.bottom) / 2 + 2);
}

TEST_F(CounterPaneTest, NameKeepsAllTheRoomBesideAFourDigitValue) {
    // A name far too long for the width, so it has to be cut.
    CEOID id = Add(L"Cupscupscupscupscups", 0);
    Add(L"B", 1);
    Set(id, 1234, 1);
    ASSERT_NE(nullptr, Open());
    frame->panes[1]->TakeFocus();  // no marker beside the value
    Picture picture = Capture(frame->panes[0]);
    RECT value = picture.BoxOf(kValueColour);
    RECT name = picture.BoxOf(kNameColour);
    ASSERT_FALSE(IsRectEmpty(&value));
    ASSERT_FALSE(IsRectEmpty(&name));
    // Cut at the gap before the value, within one letter, and never into it.
    EXPECT_LE(name.right, value.left - 10 + 1);
    EXPECT_GE(name.right, value.left - 10 - 8);
}
