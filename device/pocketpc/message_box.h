// Message boxes as the handheld shows them: never wider than the screen, their text wrapped.
#pragma once

#include <windows.h>

// From now on, every message box of the calling thread is laid out anew before it shows: as
// wide as its text needs, at most the work area's width, the text wrapped to that width, the
// buttons in a row below, centred in the work area. The shell's dialog and menu-bar calls make
// this call, so a thread that shows the program's windows has it.
void FitMessageBoxes();
