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
    // The kept layers are drawn again at the next paint.
    void ForgetLayers();

    int index = 0;
    CounterRecord counter = {};
    HBITMAP image = nullptr;
    CEOID counterId = 0;

private:
    // Called after a write of this counter: tells of a failure once, until a write succeeds.
    void NoteWrite(DWORD error);
    // The steps of the paint onto dc, whose client rectangle is k, but the value: face, markers,
    // name and picture, placed around the value's box.
    void DrawLayers(HDC dc, const RECT& k, const RECT& valueBox);
    void DrawValue(HDC dc);
    // The value's box as it is drawn in the text rectangle.
    RECT MeasureValue(HDC dc);
    bool PrepareSurfaces(HDC screen, const RECT& k);
    void ReleaseSurfaces();
    void DrawPicture(HDC dc, HDC memory, HBITMAP picture, int x, int y);

    PaneHost* host = nullptr;
    Skin* skin = nullptr;
    UndoRecord* undo = nullptr;

    // The layers as last drawn, for a focus and a value box; the canvas they are copied onto.
    HDC layersDC = nullptr;
    HDC canvasDC = nullptr;
    HBITMAP layersBitmap = nullptr;
    HBITMAP canvasBitmap = nullptr;
    HGDIOBJ oldLayersBitmap = nullptr;
    HGDIOBJ oldCanvasBitmap = nullptr;
    SIZE surfaceSize = {};
    bool layersValid = false;
    bool layersFocused = false;
    RECT layersValueBox = {};
};

// The window class "Counter".
class CounterPaneClassInfo : public WindowClassInfo {
public:
    CounterPaneClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern CounterPaneClassInfo TheCounterPaneClass;
