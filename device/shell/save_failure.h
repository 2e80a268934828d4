// What the user is told when a change cannot be written to the counters file: the change is not
// shown as made, and a message says so.
#pragma once

#include <windows.h>

// A change of the named counter from a dialog could not be saved; the dialog stays open.
void TellCounterNotSaved(HWND owner, LPCWSTR name);
// A value or lock change of the named counter could not be saved. Told once, until a write
// succeeds again (NoteCounterSaved), so that a run of taps brings one message, not one each.
void TellCounterNotSavedOnce(HWND owner, LPCWSTR name);
void NoteCounterSaved();
// New could not add a counter.
void TellCounterNotAdded(HWND owner);
// The last change could not be taken back.
void TellNotUndone(HWND owner);
// The buttons' bindings could not all be saved.
void TellButtonsNotSaved(HWND owner);
