// The program's window-class objects, constructed before the entry point in this order.
#include "shell/frame_window.h"
#include "shell/main_frame.h"
#include "skins/counter_pane.h"
#include "views/counter_list_window.h"

FrameClassInfo TheFrameClass(L"Main", ClassWindowProc<TheFrameClass>);
CounterPaneClassInfo TheCounterPaneClass(L"Counter", ClassWindowProc<TheCounterPaneClass>);
MainFrameClassInfo TheMainFrameClass(L"Tallomat_Operate", ClassWindowProc<TheMainFrameClass>);
CounterListClassInfo TheCounterListClass(L"Counter List", ClassWindowProc<TheCounterListClass>);
