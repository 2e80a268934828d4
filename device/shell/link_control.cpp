/*
 * Makes a static dialog control act as a web link. The control is found through its parent and id
 * on first use. Its text is drawn blue in an underlined copy of the control's font and narrowed to
 * the text's width. A tap starts the browser with that text. The font copy and the background
 * brush are made once on demand and deleted by Release, which the destructor calls.
 */
#include "shell/link_control.h"

namespace {
const COLORREF kLinkColor = RGB(0, 0, 255);
const int kLinkTextChars = 256;
}  // namespace

const WCHAR kBrowserPath[] = L"\\windows\\iexplore.exe";

LinkControl::LinkControl(int id) : controlId(id), background(GetSysColor(COLOR_STATIC)) {}

LinkControl::~LinkControl() { Release(); }

HWND LinkControl::ControlWindow() {
    // The window is cached after the first lookup and stays null until parent is set.
    if (!control && parent) control = GetDlgItem(parent, controlId);
    return control;
}

HFONT LinkControl::LinkFont() {
    if (linkFont) return linkFont;
    HWND window = ControlWindow();
    auto font = window ? reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)) : nullptr;
    // A control with no font set falls back to the system font, which is then copied.
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTW logFont = {};
    // Without a copy the text keeps the control's own font, not underlined.
    if (!GetObjectW(font, sizeof(logFont), &logFont)) return font;
    logFont.lfUnderline = TRUE;
    linkFont = CreateFontIndirectW(&logFont);
    // If the copy cannot be made, the control's own font is returned and a later call tries again.
    return linkFont ? linkFont : font;
}

void LinkControl::FitToText() {
    HWND window = ControlWindow();
    WCHAR text[kLinkTextChars];
    int length = window ? GetWindowTextW(window, text, kLinkTextChars) : 0;
    if (length == 0) return;
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, LinkFont());
    SIZE extent = {};
    BOOL measured = GetTextExtentPoint32W(dc, text, length, &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT rect;
    GetClientRect(window, &rect);
    // Only shrinks, and the height stays. Text 120 wide in a 200-wide control makes it 120 wide,
    // while wider text leaves it unchanged.
    if (measured && extent.cx < rect.right)
        SetWindowPos(window, nullptr, 0, 0, extent.cx, rect.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH LinkControl::OnCtlColor(HDC dc) {
    SetTextColor(dc, kLinkColor);
    background = GetSysColor(COLOR_STATIC);
    SetBkColor(dc, background);
    SelectObject(dc, LinkFont());
    // The brush is created on the first paint and reused for every later one.
    if (!backgroundBrush) backgroundBrush = CreateSolidBrush(background);
    return backgroundBrush;
}

void LinkControl::Launch() {
    WCHAR text[kLinkTextChars];
    HWND window = ControlWindow();
    if (!window || GetWindowTextW(window, text, kLinkTextChars) == 0) return;

    auto* info = static_cast<SHELLEXECUTEINFOW*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(SHELLEXECUTEINFOW)));
    if (!info) return;
    info->cbSize = sizeof(SHELLEXECUTEINFOW);
    // A browser that cannot be started is not reported, so the shell must not report it either.
    info->fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info->lpFile = kBrowserPath;
    info->lpParameters = text;
    // The browser's process handle is closed at once when the shell returns one.
    if (ShellExecuteExW(info) && info->hProcess) CloseHandle(info->hProcess);
    HeapFree(GetProcessHeap(), 0, info);
}

void LinkControl::Release() {
    if (linkFont) {
        DeleteObject(linkFont);
        linkFont = nullptr;
    }
    // The brush pointer is cleared only when deleting it succeeds.
    if (backgroundBrush && DeleteObject(backgroundBrush)) backgroundBrush = nullptr;
}
