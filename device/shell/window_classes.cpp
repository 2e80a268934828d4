// The program's window-class objects, constructed before the entry point in this order.
#include "shell/frame_window.h"
#include "views/counter_list_window.h"

FrameClassInfo TheFrameClass(L"Main", ClassWindowProc<TheFrameClass>);
CounterListClassInfo TheCounterListClass(L"Counter List", ClassWindowProc<TheCounterListClass>);
