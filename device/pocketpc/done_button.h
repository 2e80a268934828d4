// The handheld's Done button ("ok") of a dialog, drawn by the layer as part of the dialog itself:
// over the right end of its title bar, or in the top right corner of a dialog without one. Being
// part of the dialog, it can never be stacked behind it; a tap on it sends IDOK to the dialog.
#pragma once

#include <windows.h>

// Gives `dialog` its Done button. False if the dialog cannot be subclassed.
bool AddDoneButton(HWND dialog);

// The Done button of `dialog`, in screen coordinates; false if the dialog has none.
bool GetDoneButtonRect(HWND dialog, RECT* screen);
