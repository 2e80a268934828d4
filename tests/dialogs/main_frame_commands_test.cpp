// The main frame's commands for the three dialogs: the About box, the skin chooser followed by
// Preload, and the buttons dialog followed by a rebuilt panel whose bound key counts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "counters/store_test_support.h"
#include "dialog_probe.h"
#include "resource.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "skins/skin.h"
#include "skins/skin_test_support.h"
#include "views/hardware_buttons_dialog.h"

namespace {

// Pure, distinct colours, so that one pixel read tells which skin painted the frame and its panes.
const COLORREF kWaterBack = RGB(0, 0, 255);
const COLORREF kWaterFace = RGB(255, 0, 0);
const COLORREF kEmberBack = RGB(0, 255, 0);
const COLORREF kEmberFace = RGB(255, 255, 0);

// Builds skin INI text from a prefix: "water" names water_back.bmp as the background and
// water_face.bmp as the face of both BtnLarge panes.
std::string SkinWith(const std::string& name, const std::string& prefix) {
    return "[Skin]\r\nName=" + name + "\r\n[Bitmaps]\r\nBackground=" + prefix +
           "_back.bmp\r\nBtnLarge1=" + prefix + "_face.bmp\r\nBtnLarge2=" + prefix +
           "_face.bmp\r\n";
}

// A main frame over a store, a skins folder and a key table of the test's own.
class MainFrameCommands : public ::testing::Test {
protected:
    // The application's Path points at a temporary install whose Skins folder holds Water and
    // Ember. Four buttons, 40C1 to 40C4, make up the key table.
    MainFrameCommands() : install(L"frame-commands") {
        settings.Set(L"Path", install.path);
        CreateDirectoryW((install.path + L"Skins").c_str(), nullptr);
        install.Write(L"Skins\\water.ini", SkinWith("Water", "water"));
        // Ember's first pane lies elsewhere, and is narrower, than the default one.
        install.Write(L"Skins\\ember.ini",
                      SkinWith("Ember", "ember") + "[CounterRect]\r\nBtnLarge1=30,20,70,160\r\n");
        install.Write(L"Skins\\water_back.bmp", BmpBytes(240, 268, kWaterBack, kWaterBack));
        install.Write(L"Skins\\water_face.bmp", BmpBytes(206, 55, kWaterFace, kWaterFace));
        install.Write(L"Skins\\ember_back.bmp", BmpBytes(240, 268, kEmberBack, kEmberBack));
        install.Write(L"Skins\\ember_face.bmp", BmpBytes(206, 55, kEmberFace, kEmberFace));
        // The tree is cleared first, so the dialog lists only these four buttons.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kButtonKeyTable);
        for (int i = 1; i <= 4; ++i) {
            std::wstring name = L"Button " + std::to_wstring(i);
            HKEY key;
            RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            (std::wstring(kButtonKeyTable) + L"\\40C" + std::to_wstring(i)).c_str(),
                            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
            RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                           static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
            // 5 wide characters are "none" plus its terminating null.
            RegSetValueExW(key, L"Icon", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"none"),
                           5 * sizeof(wchar_t));
            RegCloseKey(key);
        }
    }
    ~MainFrameCommands() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kButtonKeyTable); }

    // The sample counter is deleted and Laps, then Goals, are added, so panes[0] is Laps and
    // panes[1] is Goals. The frame is 240 x 268, the size of the background bitmaps. It is brought
    // to the foreground so that later key input reaches it.
    void SetUp() override {
        storeFolder = MakeTestFolder(L"frame-commands");
        SetObjectStoreFolder(storeFolder.c_str());
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
        CounterRecord sample;
        CEOID id = 0;
        ASSERT_EQ(0u, ReadCounterAt(0, &sample, &id));
        DeleteCounter(id);
        ASSERT_EQ(0u, AddCounter(L"Laps", L"", L""));
        ASSERT_EQ(0u, AddCounter(L"Goals", L"", L""));

        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        frame = static_cast<MainFrame*>(TheMainFrameClass.Create(
            0, L"Tallomat", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, work.left, work.top, 240, 268,
            nullptr, nullptr, GetModuleHandleW(nullptr), &settings.application.createParams));
        ASSERT_NE(frame, nullptr);
        window = frame->window;
        SetForegroundWindow(window);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        // The frame's end posts the quit message, which would end the next test's modal loops.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        OpenCounterStore(nullptr);
        SetObjectStoreFolder(nullptr);
        RemoveFolder(storeFolder);
    }

    // The send is synchronous, so a dialog the command opens runs its modal loop inside this call.
    // WhenDialogShown must be called before it.
    void Command(WORD command) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // The frame and all its children are repainted first, so a skin change is on screen before the
    // pixel is read.
    COLORREF PixelOf(HWND w, int x, int y) {
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = GetDC(w);
        COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return colour;
    }
    COLORREF Background() { return PixelOf(window, 2, 2); }
    COLORREF Face(int pane) { return PixelOf(frame->panes[pane]->window, 4, 4); }

    // Walks the counters by index until ReadCounterAt fails, and matches names exactly.
    SHORT ValueOf(const wchar_t* name) {
        CounterRecord record;
        CEOID id;
        for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i)
            if (lstrcmpW(record.name, name) == 0) return record.value;
        ADD_FAILURE() << "no counter";
        return -1;
    }

    TestApplication settings;
    TempFolder install;
    std::wstring storeFolder;
    MainFrame* frame = nullptr;
    HWND window = nullptr;
};

// Sends a key-down and then a key-up, which go to the foreground window.
void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Handles messages until done() holds, for at most five seconds.
bool PumpUntil(const std::function<bool()>& done) {
    // Unsigned subtraction keeps the five-second limit right even when the tick count wraps.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        // Sleeps up to 20 ms or until input arrives, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

}  // namespace

TEST_F(MainFrameCommands, AboutCommandRunsTheAboutBox) {
    std::wstring version;
    WhenDialogShown(window, [&](HWND about) {
        // The version text is read while the box is still up, before it is closed.
        version = ItemText(about, IDC_ABOUT_VERSION);
        PostMessageW(about, WM_COMMAND, IDOK, 0);
    });
    Command(IDM_ABOUT);
    EXPECT_EQ(version, L"Version 1.0");
    EXPECT_TRUE(IsWindow(window));
}

// Picking Ember and then pressing Cancel must still leave the frame in Ember, preloaded, laid out
// and painted.
TEST_F(MainFrameCommands, SkinsCommandLaysOutAndPaintsThePanesInTheChosenSkinAlsoAfterCancel) {
    ASSERT_EQ(frame->count, 2);
    EXPECT_EQ(Background(), kWaterBack);
    EXPECT_EQ(Face(0), kWaterFace);
    EXPECT_EQ(Face(1), kWaterFace);
    WhenDialogShown(window, [](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_SKIN_FILES);
        SendMessageW(
            list, CB_SETCURSEL,
            SendMessageW(list, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(L"ember.ini")), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SKIN_FILES, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDM_SKINS);

    EXPECT_FALSE(frame->skin->ReloadNeeded()) << "preloaded";
    // At the new skin's rectangle: left 20, top 30, right 160, bottom 70.
    RECT placed;
    GetWindowRect(frame->panes[0]->window, &placed);
    // The pane's screen rectangle is converted into the frame's client coordinates. The expected
    // values show that the INI's "30,20,70,160" is read as top, left, bottom, right.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(20, placed.left);
    EXPECT_EQ(30, placed.top);
    EXPECT_EQ(160, placed.right);
    EXPECT_EQ(70, placed.bottom);
    EXPECT_EQ(Background(), kEmberBack);
    EXPECT_EQ(Face(0), kEmberFace);
    EXPECT_EQ(Face(1), kEmberFace);
}

TEST_F(MainFrameCommands, ButtonsCommandRebuildsThePanelSoTheBoundKeyCounts) {
    ASSERT_EQ(frame->count, 2);
    HWND oldPane = frame->panes[1]->window;

    // Cancel leaves the panel as it is.
    WhenDialogShown(window, [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    // After Cancel the pane window is the same one, so the panel was not rebuilt.
    Command(IDM_HARDWARE_BUTTONS);
    EXPECT_EQ(frame->panes[1]->window, oldPane);

    // Goals on button 2 (F6).
    WhenDialogShown(window, [](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_BUTTON_LIST);
        ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        HWND box = GetDlgItem(dialog, IDC_BUTTON_COUNTER);
        // Entry 2 is Goals, after System and Laps.
        SendMessageW(box, CB_SETCURSEL, 2, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_COUNTER, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(box));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Command(IDM_HARDWARE_BUTTONS);
    ASSERT_EQ(frame->count, 2);
    EXPECT_EQ(frame->panes[1]->counter.hardwareKey, 0xC2) << "the panel was rebuilt";

    // The foreground is brought back after the dialog, so the synthesized key goes to the frame.
    SetForegroundWindow(window);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }));
    PressKey(VK_F6);
    // The bound key raises Goals from 0 to 1, while Laps stays at 0.
    EXPECT_TRUE(PumpUntil([&] { return ValueOf(L"Goals") == 1; }));
    EXPECT_EQ(ValueOf(L"Laps"), 0);
}
