// The main window: the menu bar with the program's commands, the skin, and the counters shown
// either as the operate panel (one pane per shown counter) or as the list of all counters.
#pragma once

#include <windows.h>

#include <memory>

#include "pocketpc/object_store.h"
#include "shell/frame_window.h"

class CounterListWindow;
struct PasteOutcome;
class CounterPane;
class Skin;

// Panes of the operate panel: at most six counters are shown.
const int kMaxPanes = 6;

class MainFrame : public FrameWindow {
public:
    MainFrame();
    ~MainFrame() override;

    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    void OnDestroy() override;
    LRESULT OnPaint() override;
    // A tap on the frame's own area, outside the panes: the undo area takes back the last change.
    void OnLButtonDown(int x, int y, UINT keys) override;
    void OnSetFocus(HWND losing) override;
    void OnMenuCommand(WORD command) override;
    // The main frame keeps its place when it is activated.
    void FitToSip() override {}

    // Destroys the panes or the list and builds the view again from the store.
    void RebuildView();
    void FocusRememberedPane();
    void RememberFocusedCounter();
    // The pane whose window has the input focus, or null.
    CounterPane* FocusedPane();
    void FocusNeighbourPane(bool forward);
    // Every counter's line on the clipboard: the panes', or in the list view the store's.
    void CopyAll();
    // Sets and adds counters from the clipboard's text in Copy All's form, and says what it did.
    void Paste();
    // Every counter's history on the clipboard as CSV.
    void CopyHistory();
    // The undo area: a Paste is taken back whole, when nothing changed after it.
    void UndoLastChange();

    CEOID rememberedCounter = 0;
    CounterPane* panes[kMaxPanes] = {};
    CounterListWindow* list = nullptr;
    Skin* skin = nullptr;
    HDC memoryDC = nullptr;
    int count = 0;
    int operateView = 1;
    // What the last Paste did; dropped by any later rebuild or change.
    std::unique_ptr<PasteOutcome> pasteUndo;

private:
    void NewCounter();
    void ShowList();
    void ShowOperatePanel();
    // Replaces the "Options" popup's item `from` by `to`, right before "Skins".
    void SwitchViewItem(WORD from, WORD to, LPCWSTR text);
    void ClearView();
};

// The window class "Tallomat_Operate", which also marks a running copy of the program.
class MainFrameClassInfo : public FrameClassInfo {
public:
    MainFrameClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern MainFrameClassInfo TheMainFrameClass;
