// Counters as clipboard text: one line per counter, its name, a space and its value, lines
// joined by CR LF, in CF_UNICODETEXT.
#pragma once

#include <windows.h>

#include "counters/counter_store.h"

// Room for a line: a 23-character name, the space, a five-character value, the terminator.
const size_t kCounterLineLength = 48;
// Between two lines of the text.
extern const WCHAR kCounterLineSeparator[];  // CR LF

// Writes the counter's line into line (kCounterLineLength units).
void FormatCounterLine(const CounterRecord& counter, WCHAR line[kCounterLineLength]);

// Puts the counter's line on the clipboard, opened for owner: in place of its text, or after
// the text already there and a separator. Nothing is copied when the clipboard cannot be opened
// or no memory can be had.
void CopyCounterLine(HWND owner, const CounterRecord& counter, bool append);
