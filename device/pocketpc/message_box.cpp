/*
 * Lays out the system's message boxes anew on the calling thread, through a hook that runs after
 * each window procedure returns. When a dialog has just handled WM_INITDIALOG and IsMessageBox
 * accepts it, FitMessageBox places the icon top-left and wraps the text to the width WrappedText
 * measures. It puts buttons of one shared size in a centred row below, and centres the whole box
 * in the work area. The hook handle is per thread, so each thread needs its own FitMessageBoxes
 * call.
 */
#include "pocketpc/message_box.h"

#include <algorithm>
#include <vector>

namespace {

// The text control of a message box.
const int kMessageTextId = 0xFFFF;
const int kMargin = 8;

// Null until FitMessageBoxes installs the hook on this thread; CallNextHookEx also receives it.
thread_local HHOOK hook = nullptr;

// A message box is a dialog of the system's own, run by a dialog procedure in user32, with a
// text, perhaps an icon, and its buttons.
bool IsMessageBox(HWND window) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") != 0) return false;
    HMODULE owner = nullptr;
    // The dialog procedure's address must fall inside user32's module; the FROM_ADDRESS flag reads
    // this pointer as an address, not as a name.
    auto procedure = reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(window, DWLP_DLGPROC));
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            procedure, &owner) ||
        owner != GetModuleHandleW(L"user32.dll"))
        return false;
    bool hasText = false;
    // Each child must be a Static or a button whose id lies from IDOK to IDCONTINUE, so any other
    // control rejects the dialog; the Static with id kMessageTextId must also be present.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameW(child, name, 16);
        int id = GetDlgCtrlID(child);
        if (lstrcmpiW(name, L"Static") == 0)
            hasText |= id == kMessageTextId;
        else if (lstrcmpiW(name, L"Button") != 0 || id < IDOK || id > IDCONTINUE)
            return false;
    }
    return hasText;
}

SIZE SizeOf(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The text's size when wrapped to `width`, as its static control draws it.
SIZE WrappedText(HWND text, int width) {
    wchar_t buffer[1024] = L"";
    GetWindowTextW(text, buffer, 1024);
    HDC dc = GetDC(text);
    // The control's own font is selected so the measurement matches its drawing; the previous
    // object is restored before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    RECT rect = {0, 0, width, 0};
    // With DT_CALCRECT nothing is drawn: the right edge stays fixed as the wrap width, bottom
    // becomes the wrapped height, and right becomes the widest line.
    UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
    if (GetWindowLongW(text, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
    DrawTextW(dc, buffer, -1, &rect, flags);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    return {rect.right, rect.bottom};
}

void FitMessageBox(HWND box) {
    RECT work, frame, client;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(box, &frame);
    GetClientRect(box, &client);
    // The client rect starts at 0,0, so right and bottom are the client size; frame extents are
    // window size minus client size.
    int frameWidth = frame.right - frame.left - client.right;
    int frameHeight = frame.bottom - frame.top - client.bottom;
    int maxClientWidth = work.right - work.left - frameWidth;
    int maxClientHeight = work.bottom - work.top - frameHeight;

    HWND text = GetDlgItem(box, kMessageTextId);
    HWND icon = nullptr;
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) || child == text) continue;
        wchar_t name[16] = L"";
        GetClassNameW(child, name, 16);
        if (lstrcmpiW(name, L"Button") == 0)
            buttons.push_back(child);
        else if (lstrcmpiW(name, L"Static") == 0 &&
                 (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = child;
    }
    // The buttons keep their order from left to right.
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });

    SIZE iconSize = icon ? SizeOf(icon) : SIZE{0, 0};
    int textLeft = kMargin + (icon ? iconSize.cx + kMargin : 0);
    // For example, a client width of 234 and a 32-pixel icon give textLeft 8+32+8 = 48, so the
    // text wraps at 234-48-8 = 178.
    SIZE textSize = WrappedText(text, maxClientWidth - textLeft - kMargin);

    SIZE button = {0, 0};
    for (HWND b : buttons) {
        SIZE size = SizeOf(b);
        button.cx = std::max<LONG>(button.cx, size.cx);
        button.cy = std::max<LONG>(button.cy, size.cy);
    }
    int count = static_cast<int>(buttons.size());
    // For example, 3 buttons in 234 pixels leave room 234-16-16 = 202; a widest button of 75 needs
    // 225, so each shrinks to 67, giving a row of 217.
    int room = maxClientWidth - 2 * kMargin - (count - 1) * kMargin;
    // The count check keeps a box without buttons from dividing by zero; its rowWidth is then 0.
    if (count > 0 && button.cx * count > room) button.cx = room / count;
    int rowWidth = count * button.cx + std::max(count - 1, 0) * kMargin;

    int width = std::min(maxClientWidth,
                         std::max<int>(textLeft + textSize.cx + kMargin, rowWidth + 2 * kMargin));
    int content = std::max<int>(textSize.cy, iconSize.cy);
    int height = kMargin + content + kMargin + button.cy + kMargin;
    // Only the text area shrinks, so the text is clipped while the buttons stay inside the work
    // area.
    if (height > maxClientHeight) {
        content -= height - maxClientHeight;
        height = maxClientHeight;
    }

    if (icon) SetWindowPos(icon, nullptr, kMargin, kMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(text, nullptr, textLeft, kMargin, width - textLeft - kMargin, content,
                 SWP_NOZORDER);
    // The button row is centred in the client width, one margin below the content.
    int x = (width - rowWidth) / 2, y = kMargin + content + kMargin;
    for (HWND b : buttons) {
        SetWindowPos(b, nullptr, x, y, button.cx, button.cy, SWP_NOZORDER);
        x += button.cx + kMargin;
    }
    int outerWidth = width + frameWidth, outerHeight = height + frameHeight;
    SetWindowPos(box, nullptr, work.left + (work.right - work.left - outerWidth) / 2,
                 work.top + (work.bottom - work.top - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The children moved, so the whole box is repainted.
    InvalidateRect(box, nullptr, TRUE);
}

// A message box is laid out by the system in its WM_INITDIALOG, and shown right after it.
LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
    auto* sent = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    // This hook runs after the dialog procedure has finished WM_INITDIALOG, so the system's own
    // layout is done and the box is not yet shown.
    if (code == HC_ACTION && sent->message == WM_INITDIALOG && IsMessageBox(sent->hwnd))
        FitMessageBox(sent->hwnd);
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void FitMessageBoxes() {
    // If SetWindowsHookExW fails, hook stays null and a later call tries again.
    if (!hook)
        hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
}
