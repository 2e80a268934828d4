// The layer's Done button as a user meets it: tapped with the stylus, and seen on the screen.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "pocketpc/done_button.h"
#include "support/stylus.h"

// Taps the dialog's Done button; false if it has none.
inline bool TapDoneButton(HWND dialog) {
    RECT done;
    if (!GetDoneButtonRect(dialog, &done)) return false;
    Tap(Centre(done));
    return true;
}

// Whether the screen shows the dialog's "ok" on a button face, in the text colour of an enabled
// button or in the grey of a disabled one.
inline ::testing::AssertionResult OkDrawn(HWND dialog, bool enabled = true) {
    RECT done;
    if (!GetDoneButtonRect(dialog, &done)) return ::testing::AssertionFailure() << "no Done button";
    auto matches = [](COLORREF a, int index) {
        COLORREF b = GetSysColor(index);
        return abs(GetRValue(a) - GetRValue(b)) < 12 && abs(GetGValue(a) - GetGValue(b)) < 12 &&
               abs(GetBValue(a) - GetBValue(b)) < 12;
    };
    int face = 0, text = 0, all = 0;
    HDC screen = GetDC(nullptr);
    for (int y = done.top + 2; y < done.bottom - 2; ++y)
        for (int x = done.left + 2; x < done.right - 2; ++x) {
            COLORREF color = GetPixel(screen, x, y);
            ++all;
            face += matches(color, COLOR_BTNFACE);
            text += matches(color, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        }
    ReleaseDC(nullptr, screen);
    if (face * 2 > all && text >= 8) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "face " << face << ", text " << text << " of " << all << " pixels";
}
