// The list view of all counters, shown or not: name and value, in position order. A tap on a row
// opens the counter's properties dialog.
#pragma once

#include <windows.h>

#include "shell/window_base.h"
#include "shell/window_class_info.h"

class UndoRecord;

class CounterListWindow : public WindowBase {
public:
    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    LRESULT OnNotify(NMHDR* header) override;

    HWND listView = nullptr;
    // Where a deletion from a counter's dialog is recorded; none when null.
    UndoRecord* undo = nullptr;

private:
    void FillRows();
    void EditActivatedRow();
};

// The window class "Counter List".
class CounterListClassInfo : public WindowClassInfo {
public:
    CounterListClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern CounterListClassInfo TheCounterListClass;
