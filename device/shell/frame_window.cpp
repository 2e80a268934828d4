/*
 * Gives the main window its shared frame behaviour. On creation it takes the application object
 * from the creation parameters and loads a settings block from the registry value Options. On
 * destruction it saves the block back and ends the message loop. Help starts a separate viewer
 * process, activation fits the window to the area the input panel leaves visible, and the quit
 * command closes the window.
 */
#include "shell/frame_window.h"

#include "pocketpc/handheld_process.h"
#include "resource.h"
#include "shell/application.h"

namespace {
const wchar_t kSettingsValue[] = L"Options";
const wchar_t kHelpViewer[] = L"peghelp";
}  // namespace

void StartHelpViewer(LPCWSTR helpFile) {
    PROCESS_INFORMATION process = {};
    wchar_t commandLine[MAX_PATH] = L"";
    // Copies the help file into a writable buffer, cut to MAX_PATH characters including the
    // terminator.
    lstrcpynW(commandLine, helpFile, MAX_PATH);
    if (CreateHandheldProcess(kHelpViewer, commandLine, &process)) {
        // Both handles are closed at once, and the viewer runs on its own.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

LRESULT FrameWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HELP:
        OnHelp();
        return 0;
    case WM_HIBERNATE:
        OnHibernate();
        return 0;
    default:
        return MenuBarWindow::HandleMessage(hwnd, message, wParam, lParam);
    }
}

int FrameWindow::OnCreate(HWND hwnd, CREATESTRUCTW* create) {
    auto* params = static_cast<ApplicationBase::CreateParams*>(create->lpCreateParams);
    // The application must be known before LoadSettings, which reads through it.
    application = params ? params->application : nullptr;
    LoadSettings();
    // Any nonzero result from the base class becomes 1.
    return MenuBarWindow::OnCreate(hwnd, create) != 0 ? 1 : 0;
}

void FrameWindow::OnClose() { DestroyWindow(window); }

void FrameWindow::OnDestroy() {
    MenuBarWindow::OnDestroy();
    // Saves after the base teardown. PostQuitMessage then ends the loop in ApplicationBase::Run.
    SaveSettings();
    PostQuitMessage(0);
}

void FrameWindow::OnActivate(HWND, WORD state) {
    if (state != WA_INACTIVE) FitToSip();
}

void FrameWindow::OnMenuCommand(WORD command) {
    if (command == IDM_QUIT) SendMessageW(window, WM_CLOSE, 0, 0);
}

void FrameWindow::OnHelp() {
    if (helpFile) StartHelpViewer(helpFile);
}

int FrameWindow::LoadSettings() {
    if (!settings || settingsSize == 0) return 1;
    ZeroMemory(settings, settingsSize);
    DWORD size = settingsSize;
    if (!application ||
        application->ReadValue(kSettingsValue, nullptr, settings, &size) != ERROR_SUCCESS)
        ZeroMemory(settings, settingsSize);
    return 1;
}

void FrameWindow::SaveSettings() {
    if (settings && settingsSize && application)
        application->WriteValue(kSettingsValue, REG_BINARY, settings, settingsSize);
}

void FrameWindow::FitToSip() {
    SIPINFO sip = {};
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0)) return;
    RECT current;
    GetWindowRect(window, &current);
    // When the window is already in place, MoveWindow and its repaint are skipped.
    if (EqualRect(&current, &sip.rcVisibleDesktop)) return;
    const RECT& visible = sip.rcVisibleDesktop;
    MoveWindow(window, visible.left, visible.top, visible.right - visible.left,
               visible.bottom - visible.top, TRUE);
}

FrameClassInfo::FrameClassInfo(LPCWSTR className, WNDPROC windowProc)
    : WindowClassInfo(className, windowProc) {
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

WindowBase* FrameClassInfo::CreateObject() { return new FrameWindow; }
