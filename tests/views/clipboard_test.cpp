// Counter lines on the clipboard: replacing, appending, and the values at the limits.
#include <gtest/gtest.h>

#include <string>

#include "counters/counter_clipboard.h"
#include "support/clipboard_text.h"

namespace {

// Zero-initialised, so every field other than name and value is zero and the name stays terminated
// after wcscpy copies it in.
CounterRecord Counter(LPCWSTR name, SHORT value) {
    CounterRecord record = {};
    wcscpy(record.name, name);
    record.value = value;
    return record;
}

// Each test gets a hidden popup window that is handed to CopyCounterLine as the owner, and the
// destructor removes it after the test.
class ClipboardTest : public ::testing::Test {
protected:
    ClipboardTest()
        : owner(CreateWindowExW(0, L"STATIC", L"pane", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
    ~ClipboardTest() override { DestroyWindow(owner); }
    HWND owner;
};

TEST_F(ClipboardTest, OneLineReplacesAnotherProgramsText) {
    ASSERT_TRUE(PutClipboardText(L"text of another program"));
    // With false, the call replaces what was there, so the other program's text is gone rather
    // than kept in front of the new line.
    CopyCounterLine(owner, Counter(L"Cups", 7), false);
    EXPECT_EQ(L"Cups 7", ClipboardText());
    // Only Unicode text is put there.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(static_cast<UINT>(CF_UNICODETEXT), EnumClipboardFormats(0));
    CloseClipboard();
}

TEST_F(ClipboardTest, LinesJoinedBySeparatorsWithNoneAtTheEnd) {
    ASSERT_TRUE(PutClipboardText(L"text of another program"));
    const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L""};
    const SHORT values[] = {12, -3, 0, -9999, 9999, 5};
    // Only the first call passes false, so it replaces. Each later call appends its line after
    // "\r\n". The empty name in the last call gives a line that starts with the space.
    for (int i = 0; i < 6; ++i) CopyCounterLine(owner, Counter(names[i], values[i]), i > 0);
    EXPECT_EQ(L"A 12\r\nB -3\r\nC 0\r\nD -9999\r\nE 9999\r\n 5", ClipboardText());
}

TEST_F(ClipboardTest, LongestLineAndAppendingToNoText) {
    // The clipboard is emptied first, so this append starts from no text. The expected result
    // still begins with "\r\n", so appending adds the separator even when nothing comes before it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // A 23-letter name with -9999 makes a line of 23 + 1 + 5 = 29 characters.
    CopyCounterLine(owner, Counter(L"abcdefghijklmnopqrstuvw", -9999), true);
    EXPECT_EQ(L"\r\nabcdefghijklmnopqrstuvw -9999", ClipboardText());

    // A clipboard held by another window: nothing changes.
    ASSERT_TRUE(PutClipboardText(L"kept"));
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // While `other` has the clipboard open, CopyCounterLine cannot open it, so the earlier "kept"
    // must survive. The clipboard is closed before `other` is destroyed.
    ASSERT_TRUE(OpenClipboard(other));
    CopyCounterLine(owner, Counter(L"Cups", 7), false);
    CloseClipboard();
    DestroyWindow(other);
    EXPECT_EQ(L"kept", ClipboardText());
}

}  // namespace
