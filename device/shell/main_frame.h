// The main window: the menu bar with the program's commands, the skin, and the counters shown
// either as the operate panel (one pane per shown counter) or as the list of all counters.
#pragma once

#include <windows.h>

#include "counters/undo_record.h"
#include "pocketpc/object_store.h"
#include "shell/frame_window.h"
#include "skins/pane_host.h"

class CounterListWindow;
class CounterPane;
class Skin;

// Panes of the operate panel: at most six counters are shown.
const int kMaxPanes = 6;

class MainFrame : public FrameWindow, public PaneHost {
public:
    MainFrame();
    ~MainFrame() override;

    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    // Called for WM_CLOSE: a dialog, message box or menu that is up is ended first, as its
    // Cancel would end it, and the close comes again once it has gone.
    void OnClose() override;
    void OnDestroy() override;
    LRESULT OnPaint() override;
    // A tap on the frame's own area, outside the panes: the undo area takes back the last change.
    void OnLButtonDown(int x, int y, UINT keys) override;
    void OnSetFocus(HWND losing) override;
    void OnMenuCommand(WORD command) override;
    // The main frame keeps its place when it is activated.
    void FitToSip() override {}

    // Destroys the panes or the list and builds the view again from the store.
    void RebuildView() override;
    void FocusRememberedPane();
    void RememberFocusedCounter() override;
    // The pane whose window has the input focus, or null.
    CounterPane* FocusedPane();
    void FocusNeighbourPane(bool forward) override;
    // Takes back the last change: a value through its pane, a deleted counter into the store
    // and the view. 0, or the error of the write that failed.
    DWORD UndoLastChange();
    // Every counter's line on the clipboard: the panes', or in the list view the store's.
    void CopyAll();
    // Sets and adds counters from the clipboard's text in Copy All's form, and says what it did;
    // one undo takes it all back.
    void Paste();
    // Every counter's history on the clipboard as CSV.
    void CopyHistory();

    CEOID rememberedCounter = 0;
    CounterPane* panes[kMaxPanes] = {};
    CounterListWindow* list = nullptr;
    Skin* skin = nullptr;
    HDC memoryDC = nullptr;
    int count = 0;
    int operateView = 1;
    UndoRecord undo;
    // The error of the counter store's open, 0 once it is open.
    DWORD storeError = 0;

private:
    void NewCounter();
    void ShowList();
    void ShowOperatePanel();
    // Options offers the view that is not shown: "Operate" over the list, "List" over the panel.
    void OfferOtherView();
    // Replaces the "Options" popup's item `from` by `to`, right before "Skins".
    void SwitchViewItem(WORD from, WORD to, LPCWSTR text);
    void ClearView();
    // Tells that the counters file could not be read and offers a new one beside it, or that
    // another program has it open; true when a new store was started.
    bool OfferNewStore();
    // Ends the innermost dialog, message box or menu of the program; false when none is up.
    bool EndModalWindow();
};

// The window class "Tallomat_Operate", which also marks a running copy of the program.
class MainFrameClassInfo : public FrameClassInfo {
public:
    MainFrameClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

extern MainFrameClassInfo TheMainFrameClass;
