/*
 * Lets a test act on a dialog box that some call opens modally. WhenDialogShown stores the owner
 * and action in one shared watch and starts a thread timer. Poll runs in whatever message loop is
 * pumping, including the box's own. It looks for a visible "#32770" window owned by that owner and
 * gives it to the action once. CloseMessageBox uses this to record a message box's caption and
 * text and press OK. Only one watch exists, so a second call before the first box appears replaces
 * it.
 */
#include "dialog_probe.h"

#include <gtest/gtest.h>

namespace {
const UINT kPollMs = 20;
const int kPollLimit = 250;
// The message box's text control.
const int kMessageBoxTextId = 0xFFFF;

struct Watch {
    HWND owner = nullptr;
    std::function<void(HWND)> action;
    int polls = 0;
} watch;

struct OwnedSearch {
    HWND owner;
    const wchar_t* className;
    const wchar_t* text;
    HWND found = nullptr;
};

BOOL CALLBACK FindOwned(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    // Returning TRUE moves on to the next window. FALSE stops the enumeration once a match is
    // stored.
    if (GetWindow(hwnd, GW_OWNER) != search->owner || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    if (search->className && lstrcmpiW(name, search->className) != 0) return TRUE;
    if (search->text && WindowText(hwnd) != search->text) return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND FindOwnedWindow(HWND owner, const wchar_t* className, const wchar_t* text) {
    OwnedSearch search{owner, className, text};
    EnumThreadWindows(GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK Poll(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindOwnedWindow(watch.owner, L"#32770", nullptr);
    // The search gives up after 250 polls of 20 ms, about 5 s.
    if (!box && ++watch.polls < kPollLimit) return;
    KillTimer(nullptr, id);
    if (!box) {
        ADD_FAILURE() << "no dialog box was shown";
        return;
    }
    // The action is moved out before it runs, so it stays alive even if it arms a new watch that
    // replaces watch.action.
    std::function<void(HWND)> action = std::move(watch.action);
    action(box);
}
}  // namespace

void WhenDialogShown(HWND owner, std::function<void(HWND)> action) {
    watch.owner = owner;
    watch.action = std::move(action);
    watch.polls = 0;
    SetTimer(nullptr, 0, kPollMs, Poll);
}

void CloseMessageBox(HWND owner, SeenMessageBox* seen) {
    *seen = SeenMessageBox{};
    WhenDialogShown(owner, [seen](HWND box) {
        seen->seen = true;
        seen->caption = WindowText(box);
        seen->text = ItemText(box, kMessageBoxTextId);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ItemText(HWND dialog, int control) { return WindowText(GetDlgItem(dialog, control)); }
