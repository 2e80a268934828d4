// The hardware buttons dialog: the key table read into the button list, the counter box, the
// assignment, Defaults, the focus rule, and the bindings written at OK.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "counters/store_test_support.h"
#include "dialog_probe.h"
#include "resource.h"
#include "views/hardware_buttons_dialog.h"

namespace {

// Gives the full path of the running test program, so that key-table "Icon" values such as path +
// ",-" + IDI_BUTTON name icon resources of this very module.
std::wstring ThisProgram() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The 32-bit pixels of an icon drawn at its own size.
std::vector<DWORD> IconPixels(HICON icon) {
    // Icons are compared by their pixels rather than by handle, because each load of the same
    // resource gives a new handle. A failed GetIconInfo yields an empty vector.
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bitmap = {};
    // An icon without a colour bitmap is monochrome, so its size and bits are read from the mask
    // instead.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = bitmap.bmWidth;
    header.bmiHeader.biHeight = bitmap.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    // With 32 bits per pixel, each pixel is exactly one DWORD and rows need no padding: a 32 x 32
    // icon gives 1024 entries.
    std::vector<DWORD> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor ? info.hbmColor : info.hbmMask, 0, bitmap.bmHeight, pixels.data(),
              &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo hands back bitmaps that the caller owns, so both are deleted here to avoid
    // leaking one pair per call.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

// Returns empty when ButtonIcon finds no icon, so a non-empty result in the tests means the value
// named a real icon.
std::vector<DWORD> ButtonIconPixels(const std::wstring& value) {
    HICON icon = ButtonIcon(value.c_str());
    if (!icon) return {};
    std::vector<DWORD> pixels = IconPixels(icon);
    DestroyIcon(icon);
    return pixels;
}

// The shell's key table of this test prefix, emptied before and after.
class KeyTable {
public:
    // The whole tree is deleted before and after each test, so leftover buttons from an earlier
    // test can never add rows.
    KeyTable() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kButtonKeyTable); }
    ~KeyTable() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kButtonKeyTable); }
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    void Add(const std::wstring& subkey, const std::wstring& name, const std::wstring& icon) {
        HKEY key = Create(subkey);
        SetString(key, L"Name", name);
        SetString(key, L"Icon", icon);
        RegCloseKey(key);
    }
    // A button whose "Name" is a number.
    void AddNumberName(const std::wstring& subkey) {
        HKEY key = Create(subkey);
        DWORD number = 7;
        RegSetValueExW(key, L"Name", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number);
        SetString(key, L"Icon", L"x,1");
        RegCloseKey(key);
    }
    // Four buttons like a handheld's: 40C1 to 40C4, "Button 1" to "Button 4".
    void AddHandheldButtons() {
        for (int i = 1; i <= 4; ++i)
            Add(L"40C" + std::to_wstring(i), L"Button " + std::to_wstring(i),
                ThisProgram() + L",-" + std::to_wstring(IDI_BUTTON));
    }

private:
    // The subkey is created under kButtonKeyTable, together with any missing parents.
    static HKEY Create(const std::wstring& subkey) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        (std::wstring(kButtonKeyTable) + L"\\" + subkey).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr);
        return key;
    }
    static void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
        // The size is in bytes and includes the terminating null: "Calendar" gives (8 + 1) * 2 =
        // 18.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// A counter for StoreWith: its name, the hardware key stored with it (0 for none), and whether it
// is shown on the panel.
struct Counter {
    std::wstring name;
    BYTE key;
    bool shown;
};

// A counter store of its own holding the given counters (the sample counter removed).
class StoreWith {
public:
    // The static serial gives every store a folder of its own (buttons-1, buttons-2, and so on).
    // Counters are added in order, so index i is counters[i] until the hidden ones are moved.
    explicit StoreWith(const std::vector<Counter>& counters) {
        static int serial = 0;
        folder = MakeTestFolder(L"buttons-" + std::to_wstring(++serial));
        SetObjectStoreFolder(folder.c_str());
        OpenCounterStore(nullptr);
        CounterRecord record;
        CEOID id;
        if (ReadCounterAt(0, &record, &id) == 0) DeleteCounter(id);
        for (const Counter& c : counters) AddCounter(c.name.c_str(), L"", L"");
        // Hidden counters move behind the shown ones, last first, so the indexes stay valid.
        for (int i = static_cast<int>(counters.size()) - 1; i >= 0; --i) {
            ReadCounterAt(static_cast<WORD>(i), &record, &id);
            // Every counter has its key written. A hidden counter is also given the position
            // kNotShownPosition + i, so that two hidden counters never share a position.
            record.hardwareKey = counters[i].key;
            WriteCounterKey(id, record);
            if (!counters[i].shown) {
                record.position = static_cast<WORD>(kNotShownPosition + i);
                WriteCounter(id, record, static_cast<WORD>(i), FALSE);
            }
        }
    }
    // The store is reopened and the folder setting cleared before the folder is removed, so that
    // the folder is no longer the store's when it goes.
    ~StoreWith() {
        OpenCounterStore(nullptr);
        SetObjectStoreFolder(nullptr);
        RemoveFolder(folder);
    }
    StoreWith(const StoreWith&) = delete;
    StoreWith& operator=(const StoreWith&) = delete;

    // The stored key of the counter with this exact name.
    BYTE KeyOf(const std::wstring& name) {
        // Counts every counter, hidden ones included, and matches names exactly and
        // case-sensitively, so "Cups" and "cups" are told apart. A missing name fails the test and
        // returns 0xFF.
        DWORD count = 0;
        CountCounters(&count);
        for (WORD i = 0; i < count; ++i) {
            CounterRecord record;
            CEOID id;
            if (ReadCounterAt(i, &record, &id) == 0 && name == record.name)
                return record.hardwareKey;
        }
        ADD_FAILURE() << "no counter named " << std::string(name.begin(), name.end());
        return 0xFF;
    }

    std::wstring folder;
};

// One list row: the button's name, the text of its Assignment column, its lParam (the key code),
// and its image index.
struct Row {
    std::wstring button;
    std::wstring assignment;
    LPARAM code;
    int image;
};

// Column 0 and the item's lParam and image are read through LVITEMW; column 1 is read through
// ListView_GetItemText. Texts longer than 63 characters would be cut.
std::vector<Row> ReadRows(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_BUTTON_LIST);
    std::vector<Row> rows;
    int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        wchar_t button[64] = L"", assignment[64] = L"";
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = button;
        item.cchTextMax = 64;
        ListView_GetItem(list, &item);
        ListView_GetItemText(list, i, 1, assignment, 64);
        rows.push_back({button, assignment, item.lParam, item.iImage});
    }
    return rows;
}

std::vector<std::wstring> Assignments(HWND dialog) {
    std::vector<std::wstring> texts;
    for (const Row& row : ReadRows(dialog)) texts.push_back(row.assignment);
    return texts;
}

// Reads the counter box entries in order. The tests expect "System" first, then the shown
// counters, and nothing at all when there are no buttons.
std::vector<std::wstring> CounterChoices(HWND dialog) {
    HWND box = GetDlgItem(dialog, IDC_BUTTON_COUNTER);
    std::vector<std::wstring> entries;
    LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[64] = L"";
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// Both selected and focused are set, as a tap does, so that the dialog's list notification runs
// and the counter box follows the row.
void SelectRow(HWND dialog, int row) {
    HWND list = GetDlgItem(dialog, IDC_BUTTON_LIST);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Selects row, then counter box entry, as the user's taps do.
void Assign(HWND dialog, int row, int entry) {
    // CB_SETCURSEL does not notify the parent, so the CBN_SELENDOK that a user's pick would send
    // is sent by hand.
    SelectRow(dialog, row);
    HWND box = GetDlgItem(dialog, IDC_BUTTON_COUNTER);
    SendMessageW(box, CB_SETCURSEL, entry, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_COUNTER, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(box));
}

// Gives the counter box's selected index, or CB_ERR (-1) when none is selected.
int SelectedChoice(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_BUTTON_COUNTER, CB_GETCURSEL, 0, 0));
}

// SendMessage is synchronous, so any message box the handler shows runs its modal loop inside this
// call. CloseMessageBox must therefore be set up before Press.
void Press(HWND dialog, int command) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, command)));
}

using ButtonsDialog = Probed<HardwareButtonsDialog>;

// DoModal blocks until the dialog ends, and the probe runs from inside its loop. Checking probed
// catches a dialog that closed before the probe could run, which would otherwise pass unnoticed.
INT_PTR RunDialog(ButtonsDialog& dialog) {
    INT_PTR result = dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0);
    EXPECT_TRUE(dialog.probed);
    return result;
}

}  // namespace

// Worked cases: "4001C2" keeps its low byte, 0xC2; "41C1" lacks the "40" prefix and "40C1 " has a
// trailing space, so both give 0.
TEST(ButtonKeyCode, LowByteOfTheHexNumberAfter40) {
    const struct {
        const wchar_t* name;
        BYTE code;
    } cases[] = {{L"40C1", 0xC1}, {L"40c4", 0xC4}, {L"4001C2", 0xC2}, {L"405B", 0x5B},
                 {L"4000", 0},    {L"40", 0},      {L"C1", 0},        {L"41C1", 0},
                 {L"40G1", 0},    {L"40C1 ", 0},   {L"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ButtonKeyCode(c.name), c.code) << std::string(c.name, c.name + wcslen(c.name));
    }
}

// Resource 101 and resource 214 must give different pixels; otherwise the equalities below would
// prove nothing.
TEST(ButtonIcon, NumberWithOrWithoutMinusNamesTheSameIconResource) {
    const std::wstring file = ThisProgram();
    const std::vector<DWORD> about = ButtonIconPixels(file + L",-101");
    const std::vector<DWORD> button = ButtonIconPixels(file + L",-214");
    ASSERT_FALSE(about.empty());
    ASSERT_FALSE(button.empty());
    EXPECT_NE(about, button);
    EXPECT_EQ(ButtonIconPixels(file + L",101"), about);
    EXPECT_EQ(ButtonIconPixels(file + L",214"), button);
    EXPECT_EQ(ButtonIconPixels(file + L", -214"), button) << "the first digit after the comma";

    // Each of these must give no icon: no comma, no number, no digits, a resource that is absent,
    // a number too large, and a file that is absent. Any icon returned anyway is destroyed.
    for (const std::wstring& none :
         {file, file + L",", file + L",-", file + L",abc", file + L",999", file + L",99999999999",
          std::wstring(L"C:\\absent.dll,-101")}) {
        HICON icon = ButtonIcon(none.c_str());
        EXPECT_EQ(icon, nullptr) << std::string(none.begin(), none.end());
        if (icon) DestroyIcon(icon);
    }
}

// Six subkeys but only four rows: 40C0, whose name is a DWORD, and "Launcher", which does not
// follow the 40xx pattern, are left out. The codes come from the subkey names.
TEST(HardwareButtonsDialog, ListsTheKeyTableWithNamesIconsAndCodes) {
    KeyTable table;
    const std::wstring file = ThisProgram();
    table.AddNumberName(L"40C0");
    table.Add(L"40C1", L"Calendar", file + L",-101");
    table.Add(L"40C2", L"Contacts", file + L",101");
    table.Add(L"40C3", L"Inbox", file);
    table.Add(L"40C4", L"Tasks", file + L",none");
    table.Add(L"Launcher", L"Not a button", file + L",-101");
    StoreWith store({{L"Laps", 0, true}});

    ButtonsDialog dialog;
    dialog.probe = [&](ButtonsDialog& d) {
        std::vector<Row> rows = ReadRows(d.window);
        ASSERT_EQ(rows.size(), 4u);
        const wchar_t* names[] = {L"Calendar", L"Contacts", L"Inbox", L"Tasks"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i].button, names[i]);
            EXPECT_EQ(rows[i].assignment, L"System");
            EXPECT_EQ(rows[i].code, 0xC1 + i);
        }
        // Image 0 is the default icon 214; the rows with an icon of their own have their own.
        EXPECT_GT(rows[0].image, 0);
        EXPECT_GT(rows[1].image, 0);
        EXPECT_NE(rows[0].image, rows[1].image);
        // "Inbox" has no icon number and "Tasks" has ",none", so both fall back to image 0.
        EXPECT_EQ(rows[2].image, 0);
        EXPECT_EQ(rows[3].image, 0);

        HWND list = GetDlgItem(d.window, IDC_BUTTON_LIST);
        wchar_t header[32] = L"";
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = header;
        column.cchTextMax = 32;
        ListView_GetColumn(list, 1, &column);
        EXPECT_STREQ(header, L"Assignment");
        // The last column fills the list's width, so that no scroll bar shows for nothing.
        RECT client;
        GetClientRect(list, &client);
        // The widths of the two columns add up to exactly the client width, with no pixel over.
        EXPECT_EQ(ListView_GetColumnWidth(list, 0) + column.cx, client.right);
        EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
        EXPECT_EQ(ListView_GetExtendedListViewStyle(list) & LVS_EX_FULLROWSELECT,
                  static_cast<DWORD>(LVS_EX_FULLROWSELECT));
        EXPECT_EQ(CounterChoices(d.window), (std::vector<std::wstring>{L"System", L"Laps"}));
        // The first row starts out selected.
        EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0);
        PostMessageW(d.window, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDCANCEL);
}

// With an empty key table there are no rows and no choices, so OK must leave the existing key 0xC2
// of Laps untouched.
TEST(HardwareButtonsDialog, WithoutKeyTableOkWritesNothing) {
    KeyTable table;
    StoreWith store({{L"Laps", 0xC2, true}});
    ButtonsDialog dialog;
    dialog.probe = [](ButtonsDialog& d) {
        EXPECT_TRUE(ReadRows(d.window).empty());
        EXPECT_TRUE(CounterChoices(d.window).empty());
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDOK);
    EXPECT_EQ(store.KeyOf(L"Laps"), 0xC2);
}

TEST(HardwareButtonsDialog, CounterForTwoButtonsIsRefusedThenOneButtonIsWritten) {
    KeyTable table;
    table.AddHandheldButtons();
    StoreWith store({{L"Laps", 0xC3, true}, {L"Goals", 0xC4, true}, {L"Cups", 0, true}});
    ButtonsDialog dialog;
    SeenMessageBox refusal;
    std::vector<std::wstring> afterRefusal;
    dialog.probe = [&](ButtonsDialog& d) {
        EXPECT_EQ(Assignments(d.window),
                  (std::vector<std::wstring>{L"System", L"System", L"Laps", L"Goals"}));
        EXPECT_EQ(CounterChoices(d.window),
                  (std::vector<std::wstring>{L"System", L"Laps", L"Goals", L"Cups"}));
        // The counter box follows the selected row.
        SelectRow(d.window, 3);
        // Row 3 is 40C4, which Goals holds, and Goals is entry 2 after System (0) and Laps (1).
        EXPECT_EQ(SelectedChoice(d.window), 2);

        Assign(d.window, 0, 1);  // Laps on button 1 as well as button 3
        // The refusal box is shown from inside the synchronous Press, so the closer is set up
        // first.
        CloseMessageBox(d.window, &refusal);
        Press(d.window, IDOK);
        // Read after the box closes: the dialog must still be open, showing the rejected choice.
        afterRefusal = Assignments(d.window);

        Assign(d.window, 2, 0);  // button 3 back to System
        Assign(d.window, 1, 3);  // Cups on button 2
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDOK);
    EXPECT_TRUE(refusal.seen);
    EXPECT_EQ(refusal.caption, L"Tallomat");
    EXPECT_EQ(refusal.text, L"Each Counter can only be assigned to one button.");
    EXPECT_EQ(afterRefusal, (std::vector<std::wstring>{L"Laps", L"System", L"Laps", L"Goals"}))
        << "the dialog stays open with the choices";
    // Laps moved from button 3 to button 1, Cups took button 2, and Goals kept 0xC4.
    EXPECT_EQ(store.KeyOf(L"Laps"), 0xC1);
    EXPECT_EQ(store.KeyOf(L"Cups"), 0xC2);
    EXPECT_EQ(store.KeyOf(L"Goals"), 0xC4);
}

TEST(HardwareButtonsDialog, OkWhoseWriteFailsSaysSoAndKeepsTheChoicesOpen) {
    KeyTable table;
    table.AddHandheldButtons();
    // Every change a whole file, which a StoreWriteBlock stops.
    SetObjectStoreJournalSize(0);
    StoreWith store({{L"Laps", 0, true}});
    auto block = std::make_unique<StoreWriteBlock>(store.folder);
    ASSERT_TRUE(block->Holds());
    ButtonsDialog dialog;
    SeenMessageBox told;
    std::vector<std::wstring> afterFailure;
    BYTE keyAfterFailure = 0xFF;
    dialog.probe = [&](ButtonsDialog& d) {
        Assign(d.window, 0, 1);  // Laps on button 1
        CloseMessageBox(d.window, &told);
        Press(d.window, IDOK);
        afterFailure = Assignments(d.window);
        // The key is read while the block still holds, so it shows that the failed OK wrote
        // nothing.
        keyAfterFailure = store.KeyOf(L"Laps");
        block->Release();
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDOK);
    // The journal size is restored as soon as the dialog ends, so later tests run with the
    // default.
    SetObjectStoreJournalSize(kDefaultJournalSize);
    EXPECT_TRUE(told.seen);
    EXPECT_EQ(told.text,
              L"The buttons could not be saved:\nthe counters file cannot be\nwritten. "
              L"Try OK again, or Cancel.");
    ASSERT_FALSE(afterFailure.empty());
    EXPECT_EQ(afterFailure[0], L"Laps") << "the dialog stays open with the choices";
    EXPECT_EQ(keyAfterFailure, 0);
    EXPECT_EQ(store.KeyOf(L"Laps"), 0xC1);
}

// The hidden counter appears neither among the choices nor in the rows. Defaults and OK clear only
// the shown counters' keys, and the hidden counter keeps 0xC3.
TEST(HardwareButtonsDialog, DefaultsThenOkClearsShownCountersAndKeepsHiddenOnes) {
    KeyTable table;
    table.AddHandheldButtons();
    StoreWith store({{L"Laps", 0xC1, true}, {L"Goals", 0xC2, true}, {L"Hidden", 0xC3, false}});
    ButtonsDialog dialog;
    dialog.probe = [&](ButtonsDialog& d) {
        EXPECT_EQ(CounterChoices(d.window),
                  (std::vector<std::wstring>{L"System", L"Laps", L"Goals"}));
        EXPECT_EQ(Assignments(d.window),
                  (std::vector<std::wstring>{L"Laps", L"Goals", L"System", L"System"}));
        Press(d.window, IDC_BUTTON_DEFAULTS);
        EXPECT_EQ(Assignments(d.window), std::vector<std::wstring>(4, L"System"));
        SelectRow(d.window, 1);
        // Row 1 is selected first so that reselecting row 0 is a real change of selection, which
        // makes the box refresh to System (0).
        SelectRow(d.window, 0);
        EXPECT_EQ(SelectedChoice(d.window), 0);
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDOK);
    EXPECT_EQ(store.KeyOf(L"Laps"), 0);
    EXPECT_EQ(store.KeyOf(L"Goals"), 0);
    EXPECT_EQ(store.KeyOf(L"Hidden"), 0xC3);
}

// The counter box indexes are 0 System, 1 Cups, 2 cups, 3 system. The binding follows the index
// chosen, not a name, so "system" is a counter and "System" is no counter.
TEST(HardwareButtonsDialog, CounterChosenIsCounterBoundWhateverItsName) {
    KeyTable table;
    table.AddHandheldButtons();
    StoreWith store({{L"Cups", 0, true}, {L"cups", 0xC4, true}, {L"system", 0, true}});
    ButtonsDialog dialog;
    dialog.probe = [&](ButtonsDialog& d) {
        SelectRow(d.window, 3);
        EXPECT_EQ(SelectedChoice(d.window), 2) << "the stored binding names the second";
        Assign(d.window, 0, 2);  // "cups"
        Assign(d.window, 1, 1);  // "Cups"
        Assign(d.window, 2, 3);  // "system"
        Assign(d.window, 3, 0);  // "System": no counter
        EXPECT_EQ(Assignments(d.window),
                  (std::vector<std::wstring>{L"cups", L"Cups", L"system", L"System"}));
        SelectRow(d.window, 1);
        EXPECT_EQ(SelectedChoice(d.window), 1);
        SelectRow(d.window, 0);
        EXPECT_EQ(SelectedChoice(d.window), 2);
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDOK);
    EXPECT_EQ(store.KeyOf(L"cups"), 0xC1);
    EXPECT_EQ(store.KeyOf(L"Cups"), 0xC2);
    EXPECT_EQ(store.KeyOf(L"system"), 0xC3);
}

// The first focus given to the counter box is sent back to the list and sets comboFocusSeen. After
// that, the box keeps the focus.
TEST(HardwareButtonsDialog, CounterBoxGivesItsFirstFocusBackToTheList) {
    KeyTable table;
    table.AddHandheldButtons();
    StoreWith store({{L"Laps", 0, true}});
    ButtonsDialog dialog;
    dialog.probe = [&](ButtonsDialog& d) {
        HWND list = GetDlgItem(d.window, IDC_BUTTON_LIST);
        HWND box = GetDlgItem(d.window, IDC_BUTTON_COUNTER);
        EXPECT_EQ(GetFocus(), list);
        SetFocus(box);
        EXPECT_EQ(GetFocus(), list);
        EXPECT_TRUE(d.comboFocusSeen);
        SetFocus(box);
        EXPECT_EQ(GetFocus(), box);
        PostMessageW(d.window, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(RunDialog(dialog), IDCANCEL);
}
