// A counter of the operate panel: a child window of the main frame at the counter's rectangle of
// the skin. A tap counts, a tap-and-hold opens the counter's context menu, the cursor keys count
// and move between panes, and the counter's hardware button counts. Every change is written to
// the store at once and can be undone.
#pragma once

#include <windows.h>

#include "counters/counter_store.h"
#include "shell/window_base.h"
#include "shell/window_class_info.h"

class PaneHost;
class Skin;
class UndoRecord;

// The limits of a counter's value.
const int kMinCounterValue = -9999;
const int kMaxCounterValue = 9999;

// Characters of the value in decimal, the minus sign included.
int PrintedLength(int value);

// What a tap, Enter or the hardware button adds: 1 for an action above 0, else -1.
int CountStep(const CounterRecord& counter);

class CounterPane : public WindowBase {
public:
    ~CounterPane() override;

    // Makes the pane of the index-th shown counter; null when its window could not be made.
    // Its changes go into `undo`.
    static CounterPane* CreatePane(PaneHost* host, Skin* skin, UndoRecord* undo, HINSTANCE instance,
                                   HWND parent, int index);

    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    // Called for the context menus' commands.
    LRESULT OnCommand(HWND control, WORD id, WORD code) override;
    LRESULT OnPaint() override;
    void OnLButtonDown(int x, int y, UINT keys) override;
    void OnKeyDown(WPARAM key, LPARAM keyData) override;
    // The counter's hardware button arrives as a character of its key code.
    void OnChar(WPARAM character, LPARAM keyData) override;
    void OnKillFocus(HWND gaining) override;

    // Clamps, writes, repaints and plays the sound; gives the write's error code or 0. A value
    // the store did not take is not shown: the pane keeps the stored one and says so.
    DWORD SetValue(int value);
    DWORD Reset();
    DWORD SetLocked(bool locked);
    // Deletes the counter, which the undo record can bring back.
    BOOL Delete();
    void EditProperties(bool isNew);
    void TakeFocus();

    int index = 0;
    CounterRecord counter = {};
    HBITMAP image = nullptr;
    CEOID counterId = 0;

private:
    // Called after a write of this counter: tells of a failure once, until a write succeeds.
    void NoteWrite(DWORD error);
    // The nine steps of the paint onto dc, whose client rectangle is k.
    void Draw(HDC dc, const RECT& k);
    void DrawPicture(HDC dc, HDC memory, HBITMAP picture, int x, int y);

    PaneHost* host = nullptr;
    Skin* skin = nullptr;
    UndoRecord* undo = nullptr;
};

// The window class "Counter".
class CounterPaneClassInfo : public WindowClassInfo {
public:
    CounterPaneClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern CounterPaneClassInfo TheCounterPaneClass;
