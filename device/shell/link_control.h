// A static text drawn as a web link (blue, underlined) that starts the browser with its text.
#pragma once

#include <windows.h>

#include "pocketpc/system_colors.h"

class LinkControl {
public:
    explicit LinkControl(int controlId);
    ~LinkControl();
    LinkControl(const LinkControl&) = delete;
    LinkControl& operator=(const LinkControl&) = delete;

    // The static control, looked up in the parent on first use; null until the parent is set.
    HWND ControlWindow();
    // An underlined copy of the control's font, made on first use.
    HFONT LinkFont();
    // Makes the control as wide as its text in the link font: the underline ends with the text,
    // and a tap beside the text is no tap on the link.
    void FitToText();
    // Called for the static's WM_CTLCOLORSTATIC: sets up dc and gives the background brush.
    HBRUSH OnCtlColor(HDC dc);
    // Starts the browser with the control's text as its command line; nothing waits for it.
    void Launch();
    // Deletes the font and the brush made so far.
    void Release();

    HWND parent = nullptr;
    HWND control = nullptr;
    int controlId;
    COLORREF background;
    HBRUSH backgroundBrush = nullptr;
    HFONT linkFont = nullptr;
};

// The handheld's web browser.
extern const WCHAR kBrowserPath[];
