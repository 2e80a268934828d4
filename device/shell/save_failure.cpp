#include "shell/save_failure.h"

#include <strsafe.h>

#include "resource.h"

namespace {
const int kTemplateChars = 256;
const int kMessageChars = 320;

// Whether the user was told of a failed write that no write has succeeded since.
bool failureTold = false;

// A message box with the program's caption; the string resource `textId` takes the counter's
// name, if any, as its one argument (the name is never the format).
void Tell(HWND owner, UINT textId, LPCWSTR name) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WCHAR caption[kTemplateChars] = L"";
    WCHAR format[kTemplateChars] = L"";
    WCHAR text[kMessageChars] = L"";
    LoadStringW(instance, IDS_APP_TITLE, caption, kTemplateChars);
    LoadStringW(instance, textId, format, kTemplateChars);
    StringCchPrintfW(text, kMessageChars, format, name ? name : L"");
    MessageBoxW(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

void TellCounterNotSaved(HWND owner, LPCWSTR name) { Tell(owner, IDS_CHANGES_NOT_SAVED, name); }

void TellCounterNotSavedOnce(HWND owner, LPCWSTR name) {
    if (failureTold) return;
    failureTold = true;
    Tell(owner, IDS_COUNT_NOT_SAVED, name);
}

void NoteCounterSaved() { failureTold = false; }

void TellCounterNotAdded(HWND owner) { Tell(owner, IDS_COUNTER_NOT_ADDED, nullptr); }

void TellButtonsNotSaved(HWND owner) { Tell(owner, IDS_BUTTONS_NOT_SAVED, nullptr); }

void TellNotUndone(HWND owner) { Tell(owner, IDS_NOTHING_UNDONE, nullptr); }
