#include "counters/counter_clipboard.h"

#include <strsafe.h>

const WCHAR kCounterLineSeparator[] = L"\r\n";

void FormatCounterLine(const CounterRecord& counter, WCHAR line[kCounterLineLength]) {
    StringCchPrintfW(line, kCounterLineLength, L"%.*s %d", kCounterNameLength - 1, counter.name,
                     counter.value);
}

void CopyCounterLine(HWND owner, const CounterRecord& counter, bool append) {
    WCHAR text[kCounterLineLength + 2];
    WCHAR line[kCounterLineLength];
    FormatCounterLine(counter, line);
    StringCchPrintfW(text, ARRAYSIZE(text), L"%s%s", append ? kCounterLineSeparator : L"", line);
    size_t textChars = wcslen(text);

    if (!OpenClipboard(owner)) return;
    // The old text ends at its terminator, or at the end of its block when it has none.
    HANDLE old = append ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    auto oldText = old ? static_cast<LPCWSTR>(GlobalLock(old)) : nullptr;
    size_t oldChars = oldText ? wcsnlen(oldText, GlobalSize(old) / sizeof(WCHAR)) : 0;
    // Clipboard blocks are moveable global memory: the system owns them once handed over.
    HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (oldChars + textChars + 1) * sizeof(WCHAR));
    auto copy = block ? static_cast<WCHAR*>(GlobalLock(block)) : nullptr;
    if (copy) {
        if (oldChars) memcpy(copy, oldText, oldChars * sizeof(WCHAR));
        memcpy(copy + oldChars, text, textChars * sizeof(WCHAR));
        GlobalUnlock(block);
    }
    if (oldText) GlobalUnlock(old);
    if (copy) {
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else if (block) {
        GlobalFree(block);
    }
    CloseClipboard();
}
