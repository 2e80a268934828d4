// Helpers for driving the installer's real windows and dialogs from inside the test process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// One step of a scripted user: waits for the enabled dialog with this caption, then acts on it.
// act gives false when what it waits for is not there yet; it is then called again later.
struct DriverStep {
    std::string caption;
    std::function<bool(HWND dialog)> act;
    // The step may act on the same window as the step before (a page that stays open).
    bool sameWindow = false;
};

// Runs the steps from a thread timer, which the modal loops of dialogs and message boxes
// dispatch. Every dialog that no step expects is recorded and ended with IDCANCEL.
class DialogDriver {
public:
    explicit DialogDriver(std::vector<DriverStep> steps, DWORD timeoutMs = 15000);
    ~DialogDriver();

    const std::vector<std::string>& Seen() const { return seen_; }
    const std::vector<std::string>& Failures() const { return failures_; }
    bool AllStepsDone() const { return next_ == steps_.size(); }
    // Records a failed check from inside a step.
    void Fail(const std::string& what) { failures_.push_back(what); }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Tick();

    std::vector<DriverStep> steps_;
    size_t next_ = 0;
    std::vector<std::string> seen_;
    std::vector<std::string> failures_;
    HWND lastWindow_ = nullptr;
    DWORD timeoutMs_;
    DWORD lastProgress_;
    UINT_PTR timer_;
    bool busy_ = false;
};

// The first window of this thread with the class name; with onlyActive, visible and enabled.
HWND FindThreadWindow(const char* className, bool onlyActive);
// The enabled, visible dialog of this thread (the top of the modal chain), or none.
HWND FindActiveDialog();
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int control);
// The message text of a message box.
std::string MessageBoxText(HWND box);
// A step that expects a message box with the system's default caption and this text, and
// presses its OK button.
DriverStep ExpectMessage(const std::string& text);
// Records a failed check made inside a step of the running driver.
void StepFailed(const std::string& what);
// Presses a button the way a click does, through the dialog's message queue.
void PressButton(HWND dialog, int control);
// Sets a check box and tells its dialog, as a click does.
void ClickCheckBox(HWND dialog, int control, bool checked);

// A fresh folder under the temporary folder, made current; the old current folder and the
// folder's contents are restored and removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }
    // Writes a file into the folder (name relative to it).
    void WriteFile(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
    std::string previous_;
};

// Runs body as the OnStart of a real SetupWindow (the gradient behind every dialog), then
// returns when the window has gone.
void RunInSetupWindow(const std::function<void(HWND owner, HINSTANCE instance)>& body);

// The installer's App Paths key for the Application Manager: set to path, or removed.
void SetAppManagerPath(const std::string& path);
void RemoveAppManagerKey();
