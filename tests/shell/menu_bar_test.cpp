// The menu bar of a frame whose class names menu bar 102: buttons, popup and commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "resource.h"
#include "shell/window_framework.h"
#include "support/stylus.h"

namespace {

// Every command that reached MenuFrame, in order; cleared before each tap, and the test waits
// until it fills.
std::vector<WORD> commands;
// Set only once the popup has been seen, so the test can tell that the Options tap really opened a
// popup.
HWND openPopup = nullptr;

class MenuFrame : public FrameWindow {
public:
    // Logs the command, then passes it on, so IDM_QUIT at the end of the test still closes the
    // frame.
    void OnMenuCommand(WORD command) override {
        commands.push_back(command);
        FrameWindow::OnMenuCommand(command);
    }
    // Does nothing, so the frame keeps the size given at Create.
    void FitToSip() override {}
};

class MenuFrameClass : public FrameClassInfo {
public:
    // With menuBarId set to IDR_MAIN_MENU, frames of this class get the menu bar that the test
    // inspects.
    MenuFrameClass(LPCWSTR name, WNDPROC proc) : FrameClassInfo(name, proc) {
        menuBarId = IDR_MAIN_MENU;
    }
    WindowBase* CreateObject() override { return new MenuFrame; }
};
MenuFrameClass TheMenuFrameClass(L"TallomatMenuFrame", ClassWindowProc<TheMenuFrameClass>);

// Dispatches messages for about `milliseconds`, waiting at most 10 ms between checks; the tick
// difference is read as LONG so the deadline still holds when GetTickCount wraps.
void Pump(DWORD milliseconds) {
    DWORD end = GetTickCount() + milliseconds;
    MSG message;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Centre of toolbar button `index` in screen coordinates, which is what Tap takes.
POINT ButtonCentre(HWND toolbar, int index) {
    RECT rect;
    SendMessageW(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(toolbar, &centre);
    return centre;
}

// While the popup is open: note it, then choose its first item with the keyboard.
void CALLBACK ChooseFirstItem(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, id);
    openPopup = popup;
    // If TALLOMAT_HOLD_POPUP_MS is set, the popup stays open that many milliseconds; Sleep blocks
    // this thread, so no messages are handled meanwhile.
    if (const char* wait = getenv("TALLOMAT_HOLD_POPUP_MS")) Sleep(atoi(wait));
    // Down selects the first item and Return chooses it, which should send IDM_ABOUT.
    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace

TEST(MenuBar, ButtonsPopupAndCommands) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    WindowBase* frame =
        TheMenuFrameClass.Create(0, L"Tallomat", WS_CLIPCHILDREN, 0, 0, work.right - work.left,
                                 work.bottom - work.top - MENU_BAR_HEIGHT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    HWND bar = static_cast<MenuBarWindow*>(frame)->menuBar;
    ASSERT_NE(bar, nullptr);
    ShowWindow(frame->window, SW_SHOW);
    SetForegroundWindow(frame->window);
    // Lets the frame and bar finish showing before their rectangles are read.
    Pump(100);

    // Along the bottom of the screen, below the window.
    RECT barRect, frameRect;
    GetWindowRect(bar, &barRect);
    GetWindowRect(frame->window, &frameRect);
    EXPECT_EQ(barRect.bottom, work.bottom);
    EXPECT_EQ(barRect.top, work.bottom - MENU_BAR_HEIGHT);
    EXPECT_EQ(barRect.right - barRect.left, work.right - work.left);
    EXPECT_LE(frameRect.bottom, barRect.top);

    HWND toolbar = FindWindowExW(bar, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 2);
    const wchar_t* texts[] = {L"New", L"Options"};
    const WORD ids[] = {IDM_NEW, IDM_OPTIONS};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[32] = L"";
        SendMessageW(toolbar, TB_GETBUTTONTEXTW, ids[i], reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, texts[i]);
    }

    // The button's id goes in lParam; the result is that button's popup menu, or 0 if it has none.
    auto popup = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDM_OPTIONS));
    ASSERT_NE(popup, nullptr);
    const UINT items[] = {IDM_ABOUT,        IDM_COPY_ALL,         IDM_PASTE,
                          IDM_COPY_HISTORY, IDM_HARDWARE_BUTTONS, IDM_LIST,
                          IDM_SKINS};
    const wchar_t* itemTexts[] = {L"About",   L"Copy All", L"Paste", L"Copy History",
                                  L"Buttons", L"List",     L"Skins"};
    ASSERT_EQ(GetMenuItemCount(popup), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(GetMenuItemID(popup, i), items[i]);
        wchar_t text[32] = L"";
        GetMenuStringW(popup, i, text, 32, MF_BYPOSITION);
        EXPECT_STREQ(text, itemTexts[i]);
    }
    EXPECT_EQ(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDM_NEW), 0) << "New has no popup";

    // A tap on "New" sends its command.
    commands.clear();
    Tap(ButtonCentre(toolbar, 0));
    // Waits at most 100 x 20 ms = 2 s for the command to arrive.
    for (int i = 0; i < 100 && commands.empty(); ++i) Pump(20);
    EXPECT_EQ(commands, (std::vector<WORD>{IDM_NEW}));

    // A tap on "Options" opens its popup; its first item sends "About".
    commands.clear();
    // Armed before the tap so it fires while the popup is up; it kills itself once it has seen the
    // popup.
    SetTimer(nullptr, 0, 50, ChooseFirstItem);
    Tap(ButtonCentre(toolbar, 1));
    // Up to 150 x 20 ms = 3 s, longer than for New, since the popup must open and then be chosen.
    for (int i = 0; i < 150 && commands.empty(); ++i) Pump(20);
    EXPECT_NE(openPopup, nullptr);
    EXPECT_EQ(commands, (std::vector<WORD>{IDM_ABOUT}));

    // While a modal window disables the frame, the bar is disabled too: no command, no popup.
    EnableWindow(frame->window, FALSE);
    EXPECT_FALSE(IsWindowEnabled(bar));
    EnableWindow(frame->window, TRUE);
    EXPECT_TRUE(IsWindowEnabled(bar));

    // The bar goes with its window.
    SendMessageW(frame->window, WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0);
    EXPECT_FALSE(IsWindow(bar));
    MSG quit;
    // Removes the quit that IDM_QUIT posted so it cannot end a later loop.
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}
