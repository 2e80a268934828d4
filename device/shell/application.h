// The application object: program instance, settings key in the registry, and the message loop.
#pragma once

#include <windows.h>

class WindowBase;
class WindowClassInfo;

class ApplicationBase {
public:
    ApplicationBase(HINSTANCE instance, LPWSTR commandLine, int showCommand);
    virtual ~ApplicationBase() = default;
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // Settings key: returns the registry error code, 0 on success.
    virtual LONG ReadValue(LPCWSTR name, DWORD* type, void* data, DWORD* size);
    virtual void WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD size);
    virtual LONG DeleteValue(LPCWSTR name);
    virtual HINSTANCE GetInstance();
    virtual int InitInstance();
    virtual int OnMainWindowShown();
    virtual void ExitInstance();
    virtual void PreTranslateMessage(MSG* message);

    // Creates the main window and runs the message loop; returns the exit code.
    int Run();

    HINSTANCE instance;
    LPWSTR commandLine;
    int showCommand;
    WindowBase* mainWindow = nullptr;
    HWND mainWindowHandle = nullptr;
    WindowClassInfo* mainClass;
    LPCWSTR title = nullptr;
    // Creation parameter of the main window: the command line, then this object.
    struct CreateParams {
        LPWSTR commandLine;
        ApplicationBase* application;
    } createParams;
    WORD acceleratorId = 0;
    HKEY registryRoot = HKEY_LOCAL_MACHINE;
    LPCWSTR registryKey = L"Software\\Apps\\Quillon";

private:
    LONG OpenKey(REGSAM access, HKEY* key);
};

class Application : public ApplicationBase {
public:
    Application(HINSTANCE instance, LPWSTR commandLine, int showCommand);
    ~Application() override;

    // Folder settings, each into a buffer of MAX_PATH characters; a value that cannot be read
    // or does not fit gives its default.
    void GetInstallPath(LPWSTR buffer);
    void GetSkinsDir(LPWSTR buffer);
    void GetImagesDir(LPWSTR buffer);
    void GetSoundsDir(LPWSTR buffer);
    void GetSkinFile(LPWSTR buffer);
    void SetSkinFile(LPCWSTR name);
    // The counters' picture and sound folders, ending in a backslash; false, with an empty
    // buffer, when the composed path would not fit.
    bool GetImagesFolder(LPWSTR buffer);
    bool GetSoundsFolder(LPWSTR buffer);
};

// The one application object of the program, or null before it is made.
Application* TheApplication();

// The dialog that is active at the moment, for IsDialogMessageW in the loop.
extern HWND ActiveDialog;
