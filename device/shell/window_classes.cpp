// The program's window-class objects, constructed before the entry point in this order.
#include "shell/frame_window.h"

FrameClassInfo TheFrameClass(L"Main", ClassWindowProc<TheFrameClass>);
