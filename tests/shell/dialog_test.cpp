// Dialog framework: modal run, title line, Done button, menu bar, modeless dialogs.
#include <gtest/gtest.h>

#include <functional>

#include "resource.h"
#include "shell/application.h"
#include "shell/window_framework.h"
#include "support/done_button_probe.h"
#include "test_dialogs.h"

namespace {

// Runs a check once the dialog is up, from a timer of the dialog's own modal loop.
class ProbeDialog : public DialogBase {
public:
    explicit ProbeDialog(WORD id) : DialogBase(id) {}
    // The base setup runs first, then a 50 ms timer on the dialog starts the probe from inside
    // DoModal's message loop once the dialog is up.
    INT_PTR OnInitDialog(HWND hwnd, LPARAM param) override {
        INT_PTR result = DialogBase::OnInitDialog(hwnd, param);
        current = this;
        SetTimer(hwnd, 1, 50, Probe);
        return result;
    }
    // The timer is killed before the probe runs, because the probe may run nested loops such as
    // MessageBoxW, during which the timer would fire again.
    static void CALLBACK Probe(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        current->probe(*current);
    }
    std::function<void(ProbeDialog&)> probe;
    // A timer callback gets no context, so the probed dialog is kept here, and only one
    // ProbeDialog can be probed at a time.
    static ProbeDialog* current;
};
ProbeDialog* ProbeDialog::current = nullptr;

struct OwnedPopups {
    HWND owner;
    int count = 0;
};

// EnumWindows visits only top-level windows; this counts the visible ones owned by the given
// window.
BOOL CALLBACK FindOwned(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<OwnedPopups*>(param);
    if (GetWindow(hwnd, GW_OWNER) == found->owner && IsWindowVisible(hwnd)) ++found->count;
    return TRUE;
}

int CountOwnedPopups(HWND owner) {
    OwnedPopups found{owner};
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&found));
    return found.count;
}

// The state of a dialog's Done button and menu bar, seen while a message box it owns is up.
struct PromptSeen {
    HWND dialog = nullptr;
    HWND menuBar = nullptr;
    bool seen = false;
    bool doneGrey = false;
    // The defaults would fail the test's checks, so the test passes only if ClosePrompt actually
    // recorded the state.
    BOOL menuBarEnabled = TRUE;
} promptSeen;

// A thread timer polls every 20 ms until the box titled "Prompt" and owned by the dialog exists.
// It then records the dialog's state while the box has it disabled, and clicks OK to close the
// box.
void CALLBACK ClosePrompt(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", L"Prompt");
    if (!box || GetWindow(box, GW_OWNER) != promptSeen.dialog) return;
    KillTimer(nullptr, id);
    promptSeen.seen = true;
    promptSeen.doneGrey = OkDrawn(promptSeen.dialog, false);
    promptSeen.menuBarEnabled = IsWindowEnabled(promptSeen.menuBar);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// A colour counts as dark when each channel is below 64.
bool IsDark(COLORREF color) {
    return GetRValue(color) < 64 && GetGValue(color) < 64 && GetBValue(color) < 64;
}

}  // namespace

TEST(DialogBase, ModalDialogWithTitleLineAndDoneButton) {
    ProbeDialog dialog(IDD_TEST_TITLED);
    bool probed = false;
    dialog.probe = [&](ProbeDialog& d) {
        HWND hwnd = d.window;
        EXPECT_EQ(ActiveDialog, hwnd);
        EXPECT_NE(d.menuBar, nullptr);

        // Sized to the visible area, above the menu bar.
        RECT work, frame;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(hwnd, &frame);
        EXPECT_EQ(frame.left, work.left);
        EXPECT_EQ(frame.top, work.top);
        EXPECT_EQ(frame.right, work.right);
        // The dialog stops MENU_BAR_HEIGHT above the bottom of the work area, leaving that strip
        // for the menu bar.
        EXPECT_EQ(frame.bottom, work.bottom - MENU_BAR_HEIGHT);

        // The title control is bold.
        auto font =
            reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, IDC_DIALOG_TITLE, WM_GETFONT, 0, 0));
        LOGFONTW logFont = {};
        ASSERT_TRUE(GetObjectW(font, sizeof(logFont), &logFont));
        EXPECT_EQ(logFont.lfWeight, FW_BOLD);

        // The line at y = 24 runs across the whole client width.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client;
        GetClientRect(hwnd, &client);
        HDC dc = GetDC(hwnd);
        // The left edge, the middle and the right edge are sampled; the line must be dark at y 24
        // and light by y 27.
        for (int x : {0, static_cast<int>(client.right) / 2, static_cast<int>(client.right) - 1}) {
            EXPECT_TRUE(IsDark(GetPixel(dc, x, 24))) << "x " << x;
            EXPECT_FALSE(IsDark(GetPixel(dc, x, 27))) << "x " << x;
        }
        ReleaseDC(hwnd, dc);
        EXPECT_TRUE(d.HandleMessage(hwnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0));

        // The Done button, drawn over the title bar's right end, ends the dialog with IDOK.
        RECT done;
        ASSERT_TRUE(GetDoneButtonRect(hwnd, &done));
        POINT clientTopRight = {client.right, 0};
        ClientToScreen(hwnd, &clientTopRight);
        // In screen coordinates, the button ends 2 pixels inside the client's right edge and lies
        // between the frame top and the client top, that is, in the title bar.
        EXPECT_EQ(done.right, clientTopRight.x - 2);
        EXPECT_LT(done.bottom, clientTopRight.y);
        EXPECT_GT(done.top, frame.top);
        EXPECT_TRUE(OkDrawn(hwnd));
        // The flag is set before the tap, because the tap ends the dialog.
        probed = true;
        EXPECT_TRUE(TapDoneButton(hwnd));
    };
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDOK);
    EXPECT_TRUE(probed);
    // After DoModal returns, the window, the bold font and ActiveDialog are all cleared.
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_EQ(dialog.boldTitleFont, nullptr);
    EXPECT_EQ(ActiveDialog, nullptr);
}

TEST(DialogBase, DoneButtonAndMenuBarFollowTheDialogWhileAMessageBoxDisablesIt) {
    ProbeDialog dialog(IDD_TEST_TITLED);
    dialog.probe = [](ProbeDialog& d) {
        promptSeen = PromptSeen{d.window, d.menuBar};
        EXPECT_TRUE(OkDrawn(d.window));
        // The timer must be set before MessageBoxW, which blocks in its own loop; ClosePrompt runs
        // inside that loop.
        SetTimer(nullptr, 0, 20, ClosePrompt);
        MessageBoxW(d.window, L"Name?", L"Prompt", MB_OKCANCEL);
        // Once the box is closed, the Done button must be drawn normally again and the menu bar
        // enabled.
        EXPECT_TRUE(OkDrawn(d.window));
        EXPECT_TRUE(IsWindowEnabled(promptSeen.menuBar));
        EXPECT_TRUE(TapDoneButton(d.window));
    };
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDOK);
    EXPECT_TRUE(promptSeen.seen);
    EXPECT_TRUE(promptSeen.doneGrey);
    EXPECT_FALSE(promptSeen.menuBarEnabled);
}

TEST(DialogBase, WithoutTitleControlPaintsNothing) {
    ProbeDialog dialog(IDD_TEST_PLAIN);
    dialog.isInputDialog = FALSE;
    dialog.hasDoneButton = FALSE;
    dialog.probe = [](ProbeDialog& d) {
        EXPECT_FALSE(d.HandleMessage(d.window, WM_PAINT, 0, 0));
        RECT done;
        EXPECT_FALSE(GetDoneButtonRect(d.window, &done));
        PostMessageW(d.window, WM_CLOSE, 0, 0);
    };
    // Without a title control the dialog does not handle WM_PAINT, and WM_CLOSE ends it with
    // IDCANCEL.
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDCANCEL);
}

TEST(DialogBase, ModelessDialogIgnoresOkAndIsDestroyedOnCancel) {
    ProbeDialog dialog(IDD_TEST_TITLED);
    dialog.isModal = FALSE;
    bool stillThereAfterOk = false;
    dialog.probe = [&](ProbeDialog& d) {
        HWND hwnd = d.window;
        EXPECT_EQ(d.menuBar, nullptr);
        // No owned popup means no menu bar window was created for the modeless dialog.
        EXPECT_EQ(CountOwnedPopups(hwnd), 0) << "no menu bar";
        RECT done;
        EXPECT_FALSE(GetDoneButtonRect(hwnd, &done)) << "no Done button";
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        stillThereAfterOk = IsWindow(hwnd);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        EXPECT_FALSE(IsWindow(hwnd));
    };
    // The result of DoModal is not checked; stillThereAfterOk stays false unless the probe ran and
    // the window survived IDOK.
    dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0);
    EXPECT_TRUE(stillThereAfterOk);
}

namespace {

// Seen in each message box: it lies on the screen, its text has the room that it needs wrapped
// to its width, and its buttons lie below the text inside the box.
struct FitSeen {
    HWND owner = nullptr;
    RECT screen = {};
    int boxes = 0;
} fitSeen;

// The active window is taken as the box, and nothing is checked until it is owned by the dialog;
// the timer runs inside MessageBoxW's loop.
void CALLBACK CheckAndCloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = GetActiveWindow();
    if (!box || GetWindow(box, GW_OWNER) != fitSeen.owner) return;
    KillTimer(nullptr, id);
    ++fitSeen.boxes;
    RECT frame, client, textRect;
    GetWindowRect(box, &frame);
    GetClientRect(box, &client);
    EXPECT_GE(frame.left, fitSeen.screen.left);
    EXPECT_GE(frame.top, fitSeen.screen.top);
    EXPECT_LE(frame.right, fitSeen.screen.right);
    EXPECT_LE(frame.bottom, fitSeen.screen.bottom);

    // The control with this id is taken as the box's text control.
    HWND text = GetDlgItem(box, 0xFFFF);
    ASSERT_NE(text, nullptr);
    GetWindowRect(text, &textRect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&textRect), 2);
    EXPECT_GE(textRect.left, 0);
    EXPECT_LE(textRect.right, client.right);
    wchar_t words[256] = L"";
    GetWindowTextW(text, words, 256);
    HDC dc = GetDC(text);
    // The text control's own font is selected so that the measurement matches what the box draws.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    // The width is fixed to the control's width and the height starts at 0, so DT_CALCRECT returns
    // the height the wrapped text needs.
    RECT needed = {0, 0, textRect.right - textRect.left, 0};
    DrawTextW(dc, words, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    EXPECT_LE(needed.right, textRect.right - textRect.left);
    EXPECT_LE(needed.bottom, textRect.bottom - textRect.top);

    int buttons = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = L"";
        GetClassNameW(child, name, 16);
        // Only visible children of the Button class count as buttons.
        if (lstrcmpiW(name, L"Button") != 0 || !IsWindowVisible(child)) continue;
        ++buttons;
        RECT button;
        GetWindowRect(child, &button);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_GE(button.left, 0);
        EXPECT_LE(button.right, client.right);
        EXPECT_GE(button.top, textRect.bottom);
        EXPECT_LE(button.bottom, client.bottom);
    }
    EXPECT_GT(buttons, 0);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace

TEST(DialogBase, MessageBoxesFitTheHandheldsScreenWithTheirTextWrapped) {
    RECT saved;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved, 0);
    fitSeen = FitSeen{};
    // The work area is set to a 240 by 320 screen before the dialog is created; the saved area is
    // restored after DoModal.
    fitSeen.screen = {0, 0, 240, 320};
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &fitSeen.screen, 0));
    struct {
        LPCWSTR text, caption;
        UINT type;
    } boxes[] = {
        {L"This name is already in use.  Please enter a new name for this Counter", L"Tallomat",
         MB_OK},
        {L"The maximum number of counters has already been added.", L"Maximum Counters", MB_OK},
        {L"Delete the counter \"A rather long counter name\" and its value for good?", L"Tallomat",
         MB_YESNOCANCEL | MB_ICONQUESTION},
        {L"Short.", L"Tallomat", MB_OK},
    };
    ProbeDialog dialog(IDD_TEST_TITLED);
    dialog.probe = [&](ProbeDialog& d) {
        fitSeen.owner = d.window;
        RECT before, after;
        GetWindowRect(d.window, &before);
        for (const auto& box : boxes) {
            // Each blocking MessageBoxW call needs its own timer, which CheckAndCloseBox kills
            // once it has checked that box.
            SetTimer(nullptr, 0, 20, CheckAndCloseBox);
            MessageBoxW(d.window, box.text, box.caption, box.type);
        }
        GetWindowRect(d.window, &after);
        EXPECT_TRUE(EqualRect(&before, &after)) << "the program's own dialog keeps its place";
        // Posting IDOK ends the dialog, so DoModal returns IDOK.
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), nullptr, 0), IDOK);
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved, 0);
    // Each of the four boxes must have been seen and checked.
    EXPECT_EQ(fitSeen.boxes, 4);
}
