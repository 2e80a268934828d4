// A counter of the operate panel: a child window of the main frame at the counter's rectangle of
// the skin. A tap counts, a tap-and-hold opens the counter's context menu, the cursor keys count
// and move between panes, and the counter's hardware button counts. Every change is written to
// the store at once and can be undone.
#pragma once

#include <windows.h>

#include "counters/counter_store.h"
#include "shell/window_base.h"
#include "shell/window_class_info.h"

class MainFrame;
class Skin;

// The limits of a counter's value.
const int kMinCounterValue = -9999;
const int kMaxCounterValue = 9999;

// Characters of the value in decimal, the minus sign included.
int PrintedLength(int value);

class CounterPane : public WindowBase {
public:
    ~CounterPane() override;

    // Makes the pane of the index-th shown counter; null when its window could not be made.
    static CounterPane* CreatePane(MainFrame* frame, Skin* skin, HINSTANCE instance, HWND parent,
                                   int index);
    // Takes back the last change of any pane's value; 0 when there is nothing to take back.
    static DWORD Undo();
    // Whether a pane's change can be taken back.
    static bool HasUndo();

    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    // Called for the context menus' commands.
    LRESULT OnCommand(HWND control, WORD id, WORD code) override;
    LRESULT OnPaint() override;
    void OnLButtonDown(int x, int y, UINT keys) override;
    void OnKeyDown(WPARAM key, LPARAM keyData) override;
    // The counter's hardware button arrives as a character of its key code.
    void OnChar(WPARAM character, LPARAM keyData) override;
    void OnKillFocus(HWND gaining) override;

    // Clamps, writes, repaints and plays the sound; gives the write's error code or 0.
    DWORD SetValue(int value);
    DWORD Reset();
    DWORD SetLocked(bool locked);
    BOOL Delete();
    void EditProperties(bool isNew);
    void TakeFocus();

    int index = 0;
    CounterRecord counter = {};
    HBITMAP image = nullptr;
    CEOID counterId = 0;

private:
    // The nine steps of the paint onto dc, whose client rectangle is k.
    void Draw(HDC dc, const RECT& k);
    void DrawPicture(HDC dc, HDC memory, HBITMAP picture, int x, int y);
};

// The window class "Counter".
class CounterPaneClassInfo : public WindowClassInfo {
public:
    CounterPaneClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern CounterPaneClassInfo TheCounterPaneClass;
