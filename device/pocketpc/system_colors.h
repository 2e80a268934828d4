// System colour indexes of the handheld that the desktop lacks.
#pragma once

#include <windows.h>

// The background of static controls. The handheld has an index of its own for it; desktop
// dialogs draw their statics on the button-face colour.
#ifndef COLOR_STATIC
#define COLOR_STATIC COLOR_BTNFACE
#endif
