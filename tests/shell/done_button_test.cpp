// The Done button of every dialog that the main window opens, tapped as a user taps: after a tap
// on each kind of control in the dialog, the "ok" is on the screen and a tap on it ends the
// dialog; the main window is then active again with a pane focused, so that keys work at once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "pocketpc/aygshell.h"
#include "resource.h"
#include "shell/application.h"
#include "shell/main_frame.h"
#include "support/screen_capture.h"
#include "support/done_button_probe.h"
#include "views/hardware_buttons_dialog.h"

namespace {

// Handles messages until `done` holds or `milliseconds` pass; gives what `done` gives last.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 3000) {
    DWORD end = GetTickCount() + milliseconds;
    MSG message;
    while (!done()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Handles the input queued so far and the painting it caused.
void Settle() {
    PumpUntil([] { return GetQueueStatus(QS_INPUT | QS_PAINT | QS_POSTMESSAGE) == 0; });
}

// A kind of control: its class, and for buttons their type.
std::wstring KindOf(HWND control) {
    wchar_t name[64] = L"";
    GetClassNameW(control, name, 64);
    std::wstring kind = name;
    if (lstrcmpiW(name, L"Button") == 0)
        kind += L"/" + std::to_wstring(GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK);
    return kind;
}

// One control of each kind among the dialog's visible, enabled controls.
std::vector<int> OneControlOfEachKind(HWND dialog) {
    std::vector<int> controls;
    std::set<std::wstring> kinds;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && IsWindowEnabled(child) && kinds.insert(KindOf(child)).second)
            controls.push_back(GetDlgCtrlID(child));
    return controls;
}

// Closes any message box that `owner` shows, from a timer, while it runs.
HWND boxOwner = nullptr;
void CALLBACK CloseOwnedMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = GetActiveWindow();
    if (box && box != boxOwner && GetWindow(box, GW_OWNER) == boxOwner)
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Taps the control as a user does: a drop-down list that the tap opened is closed again by a tap
// on its chosen item (or its first).
void TapControl(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    RECT rect;
    GetWindowRect(control, &rect);
    POINT at = Centre(rect);
    if (rect.bottom - rect.top > 40) at.y = rect.top + 12;  // a list's first row
    boxOwner = dialog;
    UINT_PTR closer = SetTimer(nullptr, 0, 30, CloseOwnedMessageBox);
    Tap(at);
    Settle();
    wchar_t name[16] = L"";
    GetClassNameW(control, name, 16);
    if (lstrcmpiW(name, L"ComboBox") == 0 && SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) {
        COMBOBOXINFO info = {sizeof info};
        GetComboBoxInfo(control, &info);
        RECT item = rect;
        LRESULT chosen = std::max<LRESULT>(SendMessageW(control, CB_GETCURSEL, 0, 0), 0);
        if (SendMessageW(info.hwndList, LB_GETITEMRECT, chosen, reinterpret_cast<LPARAM>(&item)) !=
            LB_ERR)
            MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
        Tap(Centre(item));
        Settle();
    }
    KillTimer(nullptr, closer);
}

class DoneButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseMediaAndEmptyStore(application, L"" TALLOMAT_MEDIA_DIR, L"tallomat-done-button-test");
        ASSERT_EQ(0u, AddCounter(L"Cups", L"cup.jpg", L""));
        AddButton(1);
        AddButton(2);
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        WindowBase* main = TheMainFrameClass.Create(
            0, L"Tallomat", WS_CLIPCHILDREN, work.left, work.top, work.right - work.left,
            work.bottom - work.top - MENU_BAR_HEIGHT, nullptr, nullptr, GetModuleHandleW(nullptr),
            &application.createParams);
        ASSERT_NE(main, nullptr);
        frame = main->window;
        ShowWindow(frame, SW_SHOW);
        SetForegroundWindow(frame);
        ASSERT_TRUE(PumpUntil([&] { return PaneFocused(); }));
    }
    void TearDown() override {
        if (frame) DestroyWindow(frame);
        MSG quit;  // the main window's end asks the program to end
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kButtonKeyTable);
        application.DeleteValue(L"SkinFile");
        OpenCounterStore(nullptr);
        SetObjectStoreFolder(nullptr);
    }

    void AddButton(int number) {
        std::wstring subkey = std::wstring(kButtonKeyTable) + L"\\40C" + std::to_wstring(number);
        std::wstring name = L"Button " + std::to_wstring(number);
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                       static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"Icon", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"none"),
                       5 * sizeof(wchar_t));
        RegCloseKey(key);
    }

    bool PaneFocused() {
        HWND focus = GetFocus();
        return GetActiveWindow() == frame && focus && GetParent(focus) == frame;
    }

    // Opens a dialog with `open` and runs `act` on it once it is up; a dialog still open five
    // seconds later is cancelled, and counts as not ended by `act`.
    bool RunDialog(const std::function<void()>& open, const std::function<void(HWND)>& act) {
        static std::function<void(HWND)> onDialog;
        static HWND main;
        static UINT_PTR deadline;
        static bool cancelled;
        onDialog = act;
        main = frame;
        cancelled = false;
        deadline = 0;
        UINT_PTR poll = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR timer, DWORD) {
            HWND dialog = GetActiveWindow();
            if (!dialog || dialog == main || !IsWindowVisible(dialog)) return;
            KillTimer(nullptr, timer);
            Settle();
            deadline = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR timer, DWORD) {
                KillTimer(nullptr, timer);
                HWND stuck = GetActiveWindow();
                cancelled = true;
                if (stuck && stuck != main) PostMessageW(stuck, WM_COMMAND, IDCANCEL, 0);
            });
            onDialog(dialog);
        });
        open();
        KillTimer(nullptr, poll);
        if (deadline && !cancelled) KillTimer(nullptr, deadline);
        return !cancelled;
    }

    std::function<void()> Command(WORD command) {
        return [this, command] { SendMessageW(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0); };
    }

    // Taps each kind of control of the dialog that `open` opens, then its Done button.
    void TapEveryKindThenDone(const std::function<void()>& open) {
        std::vector<int> controls;
        ASSERT_TRUE(RunDialog(open, [&](HWND dialog) {
            controls = OneControlOfEachKind(dialog);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }));
        ASSERT_FALSE(controls.empty());
        for (int id : controls) {
            std::wstring kind;
            bool ended = RunDialog(open, [&](HWND dialog) {
                kind = KindOf(GetDlgItem(dialog, id));
                EXPECT_TRUE(OkDrawn(dialog)) << "before the tap";
                TapControl(dialog, id);
                EXPECT_TRUE(OkDrawn(dialog)) << "after a tap on control " << id;
                EXPECT_TRUE(TapDoneButton(dialog));
            });
            std::string kindText(kind.begin(), kind.end());
            EXPECT_TRUE(ended) << "a tap on ok after a tap on " << kindText << " " << id;
            EXPECT_TRUE(PumpUntil([&] { return PaneFocused(); }))
                << "focus after the dialog, " << kindText;
        }
    }

    Application application{GetModuleHandleW(nullptr), nullptr, SW_SHOW};
    HWND frame = nullptr;
};

TEST_F(DoneButtonTest, AboutBox) { TapEveryKindThenDone(Command(IDM_ABOUT)); }

TEST_F(DoneButtonTest, SkinChooser) { TapEveryKindThenDone(Command(IDM_SKINS)); }

TEST_F(DoneButtonTest, HardwareButtons) { TapEveryKindThenDone(Command(IDM_HARDWARE_BUTTONS)); }

TEST_F(DoneButtonTest, CounterEdit) {
    TapEveryKindThenDone([this] {
        HWND pane = GetFocus();
        ASSERT_EQ(GetParent(pane), frame);
        SendMessageW(pane, WM_COMMAND, MAKEWPARAM(IDM_PROPERTIES, 0), 0);
    });
}

}  // namespace

namespace {

bool menuSeen = false, boxSeen = false;

// While a popup menu is open: closes it with a tap beside it, once.
void CALLBACK TapBesideMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, id);
    menuSeen = true;
    RECT menu;
    GetWindowRect(popup, &menu);
    Tap({menu.right + 10, menu.top - 20});
}

// While a message box is open: taps its button, once.
void CALLBACK TapMessageBoxButton(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Maximum Counters");
    if (!box || !IsWindowVisible(box)) return;
    KillTimer(nullptr, id);
    boxSeen = true;
    RECT button;
    GetWindowRect(GetDlgItem(box, IDOK), &button);
    Tap(Centre(button));
}

}  // namespace

TEST_F(DoneButtonTest, FocusComesBackAfterAMenuAndAMessageBox) {
    HWND bar = nullptr;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == frame && IsWindowVisible(w)) bar = w;
    ASSERT_NE(bar, nullptr);
    HWND toolbar = GetWindow(bar, GW_CHILD);
    RECT options;
    ASSERT_TRUE(SendMessageW(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&options)));
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&options), 2);

    UINT_PTR timer = SetTimer(nullptr, 0, 30, TapBesideMenu);
    Tap(Centre(options));
    EXPECT_TRUE(PumpUntil([&] { return menuSeen && PaneFocused(); })) << "after the Options menu";
    KillTimer(nullptr, timer);

    // Six counters: New only tells the limit.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(0u, AddCounter(L"", L"", L""));
    timer = SetTimer(nullptr, 0, 30, TapMessageBoxButton);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(IDM_NEW, 0), 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(PumpUntil([&] { return PaneFocused(); })) << "after the message box";
}
