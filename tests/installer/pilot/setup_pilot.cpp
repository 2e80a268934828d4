// setup_pilot.exe: plays the user for `make run-setup`, from outside the program it drives.
//   setup_pilot wait CAPTION           waits for a shown, enabled dialog with this caption
//   setup_pilot press CAPTION BUTTON   waits for it, presses the button, waits for it to go
//   setup_pilot click CAPTION BUTTON   waits for it and presses the button (it may stay)
//   setup_pilot uninstall PRODUCTNAME  starts the component's "UninstallString" as the system
//                                      does, and prints it
// Each waits at most 30 seconds and ends with 1 when the dialog did not come.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    const char* caption;
    HWND found;
};

HWND FindDialog(const char* caption) {
    Search search = {caption, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char className[32];
            char text[256];
            GetClassNameA(window, className, sizeof(className));
            GetWindowTextA(window, text, sizeof(text));
            if (strcmp(className, "#32770") != 0 || strcmp(text, s->caption) != 0 ||
                !IsWindowVisible(window) || !IsWindowEnabled(window)) {
                return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(const char* caption) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND dialog = FindDialog(caption)) return dialog;
        if (GetTickCount() - start > 30000) return nullptr;
        Sleep(50);
    }
}

}  // namespace

int Uninstall(const char* productName) {
    std::string key =
        std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productName;
    char command[1024];
    DWORD size = sizeof(command);
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "UninstallString", RRF_RT_REG_SZ, nullptr,
                     command, &size) != ERROR_SUCCESS) {
        fprintf(stderr, "setup_pilot: no UninstallString for \"%s\"\n", productName);
        return 1;
    }
    printf("%s\n", command);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        fprintf(stderr, "setup_pilot: could not start it\n");
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: setup_pilot wait|press|click|uninstall CAPTION [BUTTON]\n");
        return 2;
    }
    const std::string verb = argv[1];
    if (verb == "uninstall") return Uninstall(argv[2]);
    HWND dialog = WaitForDialog(argv[2]);
    if (!dialog) {
        fprintf(stderr, "setup_pilot: no \"%s\"\n", argv[2]);
        return 1;
    }
    if (verb == "click" && argc > 3) {
        PostMessageA(dialog, WM_COMMAND, atoi(argv[3]), 0);
    } else if (verb == "press" && argc > 3) {
        PostMessageA(dialog, WM_COMMAND, atoi(argv[3]), 0);
        const DWORD start = GetTickCount();
        while (IsWindow(dialog) && IsWindowVisible(dialog) && GetTickCount() - start < 30000) {
            Sleep(50);
        }
    }
    return 0;
}
