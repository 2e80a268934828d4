#include "pocketpc/done_button.h"

#include <commctrl.h>

namespace {

const UINT_PTR kDoneSubclass = 0x4F4B;
const int kWidth = 36;
const int kMargin = 2;
// What the dialog answers to a hit test over the button: a code no frame part uses.
const LRESULT kHitDone = HTOBJECT;

struct DoneButton {
    bool tracking = false;  // the stylus went down on the button and is still down
    bool pressed = false;  // ... and is over it now
};

// The button's state, also kept as a property so that the button can be found by its dialog.
const wchar_t kDoneProperty[] = L"PocketPCDoneButton";

DoneButton* DoneButtonOf(HWND dialog) {
    return static_cast<DoneButton*>(GetPropW(dialog, kDoneProperty));
}

bool HasCaption(HWND dialog) {
    return (GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// The button in window coordinates: in the title bar's right end, or, without a title bar, in the
// client area's top right corner.
RECT ButtonInWindow(HWND dialog) {
    RECT frame, client;
    GetWindowRect(dialog, &frame);
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -frame.left, -frame.top);
    int top = client.top, height = GetSystemMetrics(SM_CYCAPTION) - 1;
    if (HasCaption(dialog)) top -= height + 1;
    RECT button = {client.right - kMargin - kWidth, top + kMargin, client.right - kMargin,
                   top + height - kMargin};
    return button;
}

void DrawButton(HWND dialog, const DoneButton& state) {
    RECT button = ButtonInWindow(dialog);
    HDC dc = GetWindowDC(dialog);
    if (!dc) return;
    bool enabled = IsWindowEnabled(dialog);
    DrawFrameControl(
        dc, &button, DFC_BUTTON,
        DFCS_BUTTONPUSH | (state.pressed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if (state.pressed) OffsetRect(&button, 1, 1);
    DrawTextW(dc, L"ok", -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
}

bool OverButton(HWND dialog, POINT screen) {
    RECT button;
    return GetDoneButtonRect(dialog, &button) && PtInRect(&button, screen);
}

LRESULT CALLBACK DoneButtonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR id, DWORD_PTR data) {
    auto* state = reinterpret_cast<DoneButton*>(data);
    switch (message) {
    case WM_NCHITTEST: {
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (OverButton(dialog, point)) return kHitDone;
        break;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam != static_cast<WPARAM>(kHitDone)) break;
        state->tracking = state->pressed = true;
        SetCapture(dialog);
        DrawButton(dialog, *state);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (state->tracking) {
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(dialog, &point);
            bool over = OverButton(dialog, point);
            if (message == WM_MOUSEMOVE) {
                if (over != state->pressed) {
                    state->pressed = over;
                    DrawButton(dialog, *state);
                }
                return 0;
            }
            ReleaseCapture();  // WM_CAPTURECHANGED ends the tracking
            if (over) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (state->tracking) {
            state->tracking = state->pressed = false;
            DrawButton(dialog, *state);
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(dialog, DoneButtonProc, id);
        RemovePropW(dialog, kDoneProperty);
        delete state;
        break;
    }
    LRESULT result = DefSubclassProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
    case WM_PAINT:
    case WM_ENABLE:
        // Whatever drew the frame or the client area has drawn over the button; a change of the
        // enabled state greys it or draws it anew.
        if (IsWindowVisible(dialog)) DrawButton(dialog, *state);
        break;
    }
    return result;
}

}  // namespace

bool AddDoneButton(HWND dialog) {
    if (DoneButtonOf(dialog)) return true;
    auto* state = new DoneButton;
    if (!SetPropW(dialog, kDoneProperty, state)) {
        delete state;
        return false;
    }
    if (SetWindowSubclass(dialog, DoneButtonProc, kDoneSubclass,
                          reinterpret_cast<DWORD_PTR>(state)))
        return true;
    RemovePropW(dialog, kDoneProperty);
    delete state;
    return false;
}

bool GetDoneButtonRect(HWND dialog, RECT* screen) {
    if (!screen || !DoneButtonOf(dialog)) return false;
    RECT frame;
    GetWindowRect(dialog, &frame);
    *screen = ButtonInWindow(dialog);
    OffsetRect(screen, frame.left, frame.top);
    return true;
}
