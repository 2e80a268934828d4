/*
 * Drives the installer's real dialogs from a thread timer. DialogDriver registers itself as the
 * one active driver. On each tick it finds this thread's enabled dialog, matches it to the next
 * scripted step by caption, and lets that step act. The helpers read window and message-box text
 * and post button clicks through a dialog's queue, so the modal loop handles them as clicks.
 * TempFolder and RunInSetupWindow build the folder and the owner window a test runs in, and the
 * App Paths helpers seed the registry. Only one driver can be alive at a time, because the timer
 * callback and StepFailed reach it through a single global pointer.
 */
#include "test_support.h"

#include <cstdio>

#include "app_manager.h"
#include "setup_window.h"

namespace {

// Set by the DialogDriver constructor and cleared by its destructor, so a second driver made while
// one is alive takes over the timer callback and StepFailed.
DialogDriver* activeDriver = nullptr;

// Timer period in milliseconds; each tick lets at most one step act.
constexpr UINT kTickMs = 20;

// Deletes depth first. Files are set to normal attributes before deletion so read-only ones can go
// too, then the emptied folder is removed. Errors are ignored, and a path that does not exist is a
// no-op.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // FindFirstFile also lists . and .., and recursing into them would remove the folder
            // itself or its parent.
            if (name == "." || name == "..") continue;
            std::string full = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

class TestSetupWindow : public SetupWindow {
public:
    explicit TestSetupWindow(const std::function<void(HWND, HINSTANCE)>& body)
        : SetupWindow(0, 0), body_(body) {}
    void OnStart() override { body_(window_, instance_); }

private:
    // Held by reference: the window lives only inside RunInSetupWindow, while the function it
    // refers to is that call's argument.
    const std::function<void(HWND, HINSTANCE)>& body_;
};

}  // namespace

// lastProgress_ starts here, so the first step's timeout counts from the driver's creation. A
// timer without a window fires only while this thread dispatches messages, as the dialogs' modal
// loops do.
DialogDriver::DialogDriver(std::vector<DriverStep> steps, DWORD timeoutMs)
    : steps_(std::move(steps)), timeoutMs_(timeoutMs), lastProgress_(GetTickCount()) {
    activeDriver = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, OnTimer);
}

// If steps remain, records the caption of the first one that never completed.
DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    activeDriver = nullptr;
    if (!AllStepsDone()) {
        failures_.push_back("steps left undone from: " + steps_[next_].caption);
    }
}

// busy_ keeps ticks from nesting: a step whose act runs a modal loop would get this timer
// dispatched again while the outer Tick is still inside act.
void CALLBACK DialogDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (activeDriver && !activeDriver->busy_) {
        activeDriver->busy_ = true;
        activeDriver->Tick();
        activeDriver->busy_ = false;
    }
}

// Each tick advances one step, waits, or gives up on the rest of the script. Example: with
// timeoutMs 15000 and no matching dialog for more than 15 s, it records the awaited and shown
// captions and moves next_ to the end, so later ticks only close stray dialogs.
void DialogDriver::Tick() {
    HWND dialog = FindActiveDialog();
    const bool timedOut = GetTickCount() - lastProgress_ > timeoutMs_;
    if (next_ < steps_.size()) {
        const DriverStep& step = steps_[next_];
        // Unless the step says sameWindow, the dialog must differ from the one the previous step
        // acted on, so a page that is still closing is not taken for the next step.
        if (dialog && WindowText(dialog) == step.caption &&
            (step.sameWindow || dialog != lastWindow_)) {
            // On false the step stays pending and is tried again on the next tick; the timeout is
            // not reset.
            if (step.act(dialog)) {
                seen_.push_back(step.caption);
                lastWindow_ = dialog;
                ++next_;
                lastProgress_ = GetTickCount();
            }
            return;
        }
        if (!timedOut) return;
        failures_.push_back("timed out waiting for \"" + step.caption + "\", showing \"" +
                            (dialog ? WindowText(dialog) : std::string("nothing")) + "\"");
        next_ = steps_.size();
    }
    // Past the script (or given up): a dialog that is still there after a grace time is
    // unexpected, and is ended so that the code under test can return.
    if (dialog && GetTickCount() - lastProgress_ > 1000) {
        failures_.push_back("unexpected dialog \"" + WindowText(dialog) + "\"");
        EndDialog(dialog, IDCANCEL);
        lastProgress_ = GetTickCount();
    }
}

// EnumThreadWindows visits this thread's top-level windows. The callback returns FALSE at the
// first match, so found holds that window or stays null.
HWND FindThreadWindow(const char* className, bool onlyActive) {
    struct Search {
        const char* className;
        bool onlyActive;
        HWND found;
    } search = {className, onlyActive, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[64];
            GetClassNameA(window, name, sizeof(name));
            if (strcmp(name, s->className) != 0) return TRUE;
            if (s->onlyActive && !(IsWindowVisible(window) && IsWindowEnabled(window))) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// #32770 is the system class of dialog boxes and message boxes. Requiring visible and enabled
// skips owners that a modal child has disabled.
HWND FindActiveDialog() { return FindThreadWindow("#32770", true); }

// Sizes the buffer from the reported length plus a terminator, then trims at the first NUL,
// because the length reported can exceed what is copied.
std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    GetWindowTextA(window, &text[0], length + 1);
    text.resize(strlen(text.c_str()));
    return text;
}

// Keeps the longest text among Static children, so the message wins over shorter statics; with no
// Static child the result is empty.
std::string MessageBoxText(HWND box) {
    std::string text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            char className[16];
            GetClassNameA(child, className, sizeof(className));
            std::string childText = WindowText(child);
            auto* longest = reinterpret_cast<std::string*>(data);
            if (_stricmp(className, "Static") == 0 && childText.size() > longest->size()) {
                *longest = childText;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

void StepFailed(const std::string& what) {
    if (activeDriver) activeDriver->Fail(what);
}

// Matches a dialog captioned Error. A wrong text, a missing OK or an extra Cancel is recorded as a
// failure, but the box is still closed with OK and the step counts as done.
DriverStep ExpectMessage(const std::string& text) {
    return {"Error", [text](HWND box) {
                std::string shown = MessageBoxText(box);
                if (shown != text) StepFailed("message \"" + shown + "\"");
                if (!GetDlgItem(box, IDOK) || GetDlgItem(box, IDCANCEL)) {
                    StepFailed("message box without a single OK button");
                }
                PressButton(box, IDOK);
                return true;
            }};
}

std::string ItemText(HWND dialog, int control) { return WindowText(GetDlgItem(dialog, control)); }

// Posting returns at once, so the click is handled later by the dialog's own loop and not inside
// the step.
void PressButton(HWND dialog, int control) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

// CheckDlgButton sends no notification, so the click is posted as well; the posted WM_COMMAND goes
// to the dialog, not the button, so the state just set is not toggled.
void ClickCheckBox(HWND dialog, int control, bool checked) {
    CheckDlgButton(dialog, control, checked ? BST_CHECKED : BST_UNCHECKED);
    PressButton(dialog, control);
}

// Each instance names its folder from the process id and a counter, for example
// tallomat-setup-1234-1 and then -2. It clears anything an earlier run left there, creates the
// folder and makes it current, and keeps the old current folder for the destructor.
TempFolder::TempFolder() {
    static int counter = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    previous_ = current;
    char name[MAX_PATH];
    snprintf(name, sizeof(name), "%stallomat-setup-%lu-%d", temp, GetCurrentProcessId(), ++counter);
    path_ = name;
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
    SetCurrentDirectoryA(path_.c_str());
}

// Restores the old current folder first, since Windows cannot remove a folder that is current.
TempFolder::~TempFolder() {
    SetCurrentDirectoryA(previous_.c_str());
    RemoveTree(path_);
}

// CREATE_ALWAYS replaces a file of the same name, truncating it.
void TempFolder::WriteFile(const std::string& name, const std::string& contents) const {
    std::string full = path_ + "\\" + name;
    HANDLE file = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
}

// The message loop runs until WM_QUIT. This loop and the modal loops inside body dispatch the
// driver's timer. If Create fails, the function returns without looping.
void RunInSetupWindow(const std::function<void(HWND owner, HINSTANCE instance)>& body) {
    TestSetupWindow window(body);
    if (!window.Create(GetModuleHandleA(nullptr))) return;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Stores path as the key's default value, creating the key if needed. The size includes the
// terminating NUL, as REG_SZ data does.
void SetAppManagerPath(const std::string& path) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppManagerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
        RegCloseKey(key);
    }
}

// RegDeleteKey removes only a key that has no subkeys.
void RemoveAppManagerKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kAppManagerKey); }
