// Driving modal dialogs from inside their own modal loop: a check that runs once the dialog is
// up, and the closing of a message box that the dialog shows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

// A dialog of class D that runs `probe` from a timer once it is up.
template <class D>
class Probed : public D {
public:
    template <class... Args>
    explicit Probed(Args&&... args) : D(std::forward<Args>(args)...) {}

    INT_PTR OnInitDialog(HWND hwnd, LPARAM param) override {
        INT_PTR result = D::OnInitDialog(hwnd, param);
        current = this;
        SetTimer(hwnd, 1, 50, Fire);
        return result;
    }

    std::function<void(Probed&)> probe;
    bool probed = false;

private:
    static void CALLBACK Fire(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        current->probed = true;
        if (current->probe) current->probe(*current);
    }
    static inline Probed* current = nullptr;
};

// A message box seen by CloseMessageBox.
struct SeenMessageBox {
    bool seen = false;
    std::wstring caption;
    std::wstring text;
};

// Runs `action` on the next dialog box owned by `owner` once it is shown, from a timer of
// whatever modal loop runs then; gives up after about five seconds, failing the test. Call it
// right before the action that shows the box. One action waits at a time.
void WhenDialogShown(HWND owner, std::function<void(HWND)> action);

// Closes the next message box owned by `owner` once it appears, keeping its caption and text.
void CloseMessageBox(HWND owner, SeenMessageBox* seen);

// The text of a window, or of a dialog's control.
std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int control);
