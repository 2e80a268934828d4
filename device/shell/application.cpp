#include "shell/application.h"

#include <strsafe.h>

#include "pocketpc/aygshell.h"
#include "resource.h"
#include "shell/frame_window.h"
#include "shell/main_frame.h"
#include "shell/window_base.h"

namespace {
Application* theApplication = nullptr;
// Class string of the settings key when it is created.
wchar_t kSettingsKeyClass[] = L"Settings";
// How long a second start waits for the first one's window, and how often it looks.
const DWORD kRunningCopyWait = 10000;
const DWORD kRunningCopyPoll = 20;

// Held by the running copy from its start to its end. A later start finds it taken and brings
// the running copy's window to the front; were the running copy ending meanwhile, the later
// start takes the mutex over and becomes the running copy.
class SingleCopy {
public:
    explicit SingleCopy(LPCWSTR className) {
        WCHAR name[MAX_PATH];
        if (FAILED(StringCchPrintfW(name, MAX_PATH, L"%s.Running", className))) return;
        mutex = CreateMutexW(nullptr, TRUE, name);
        if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) owned = true;
    }
    ~SingleCopy() {
        if (owned) ReleaseMutex(mutex);
        if (mutex) CloseHandle(mutex);
    }
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // True when this start is to run; otherwise the running copy has been brought forward.
    bool Run(LPCWSTR className) {
        // Without a mutex this start runs, as before any other check.
        if (!mutex || owned) return true;
        for (DWORD waited = 0; waited < kRunningCopyWait; waited += kRunningCopyPoll) {
            if (HWND running = FindWindowW(className, nullptr)) {
                SetForegroundWithPopups(running);
                return false;
            }
            DWORD state = WaitForSingleObject(mutex, kRunningCopyPoll);
            if (state == WAIT_OBJECT_0 || state == WAIT_ABANDONED) {
                owned = true;
                return true;
            }
        }
        return false;
    }

private:
    HANDLE mutex = nullptr;
    bool owned = false;
};
}  // namespace

HWND ActiveDialog = nullptr;

Application* TheApplication() { return theApplication; }

ApplicationBase::ApplicationBase(HINSTANCE inst, LPWSTR command, int show)
    : instance(inst), commandLine(command), showCommand(show),
      mainClass(&TheFrameClass), createParams{command, this} {}

LONG ApplicationBase::OpenKey(REGSAM access, HKEY* key) {
    return RegOpenKeyExW(registryRoot, registryKey, 0, access, key);
}

LONG ApplicationBase::ReadValue(LPCWSTR name, DWORD* type, void* data, DWORD* size) {
    HKEY key;
    LONG result = OpenKey(KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS) return result;
    result = RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
    RegCloseKey(key);
    return result;
}

void ApplicationBase::WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(registryRoot, registryKey, 0, kSettingsKeyClass, 0, KEY_WRITE, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

LONG ApplicationBase::DeleteValue(LPCWSTR name) {
    HKEY key;
    LONG result = OpenKey(KEY_SET_VALUE, &key);
    if (result != ERROR_SUCCESS) return result;
    result = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return result;
}

HINSTANCE ApplicationBase::GetInstance() { return instance; }

int ApplicationBase::InitInstance() { return 0; }

int ApplicationBase::OnMainWindowShown() { return 0; }

void ApplicationBase::ExitInstance() {}

void ApplicationBase::PreTranslateMessage(MSG*) {}

int ApplicationBase::Run() {
    // One running copy: a later start brings it to the front and ends.
    SingleCopy single(mainClass->className);
    if (!single.Run(mainClass->className)) return 0;

    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (int result = InitInstance()) return result;

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    mainWindow = mainClass->Create(0, title, WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                   work.right - work.left, work.bottom - work.top - MENU_BAR_HEIGHT,
                                   nullptr, nullptr, instance, &createParams);
    if (!mainWindow) return -1;
    mainWindowHandle = mainWindow->window;

    SHSipPreference(mainWindowHandle, SIP_FORCEDOWN);
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(acceleratorId));
    SetCursor(nullptr);
    ShowWindow(mainWindowHandle, showCommand);
    if (int result = OnMainWindowShown()) {
        DestroyWindow(mainWindowHandle);
        return result;
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        PreTranslateMessage(&message);
        if (TranslateAcceleratorW(mainWindowHandle, accelerators, &message)) continue;
        if (ActiveDialog && IsDialogMessageW(ActiveDialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ExitInstance();
    return static_cast<int>(message.wParam);
}

Application::Application(HINSTANCE inst, LPWSTR command, int show)
    : ApplicationBase(inst, command, show) {
    title = L"Tallomat";
    mainClass = &TheMainFrameClass;
    acceleratorId = IDR_ACCELERATORS;
    registryKey = L"Software\\Apps\\Quillon Software Tallomat";
    theApplication = this;
}

Application::~Application() {
    if (theApplication == this) theApplication = nullptr;
}
