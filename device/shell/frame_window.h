// A top-level window with settings in the registry, help and the quit command.
#pragma once

#include "shell/menu_bar_window.h"
#include "shell/window_class_info.h"

class ApplicationBase;

class FrameWindow : public MenuBarWindow {
public:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(HWND window, CREATESTRUCTW* create) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnActivate(HWND other, WORD state) override;
    void OnMenuCommand(WORD command) override;

    // Called for WM_HELP: opens the help file in the help viewer.
    virtual void OnHelp();
    // Fills the settings block from the value "Options"; all zeros when it cannot be read.
    virtual int LoadSettings();
    virtual void SaveSettings();
    // Called for WM_HIBERNATE, when memory runs low.
    virtual void OnHibernate() {}
    // Moves the window onto the visible desktop (the part that the input panel leaves free).
    virtual void FitToSip();

    ApplicationBase* application = nullptr;
    LPCWSTR helpFile = nullptr;
    void* settings = nullptr;
    DWORD settingsSize = 0;
};

class FrameClassInfo : public WindowClassInfo {
public:
    FrameClassInfo(LPCWSTR className, WNDPROC windowProc);
    WindowBase* CreateObject() override;
};

// Starts the help viewer on a help file and topic; nothing waits for it.
void StartHelpViewer(LPCWSTR helpFile);

// The default main-window class "Main".
extern FrameClassInfo TheFrameClass;
