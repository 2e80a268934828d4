// Fixtures for the view tests: a counter store and media folders of the test's own, and a
// driver that acts on a dialog, or on a message box it shows, once it is up.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "counters/store_test_support.h"
#include "skins/skin_test_support.h"

// An empty counter store and an application whose install path is a folder of the test's own,
// with its Images and Sounds folders.
class ViewsTest : public ::testing::Test {
protected:
    ViewsTest() : media(L"views-media") {
        settings.Set(L"Path", media.path);
        CreateDirectoryW((media.path + L"Images").c_str(), nullptr);
        CreateDirectoryW((media.path + L"Sounds").c_str(), nullptr);
    }
    void SetUp() override {
        storeFolder = MakeTestFolder(L"views-" + std::to_wstring(++serial));
        SetObjectStoreFolder(storeFolder.c_str());
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
        // Starts empty: the sample counter goes.
        CounterRecord sample;
        CEOID id = 0;
        ASSERT_EQ(0u, ReadCounterAt(0, &sample, &id));
        DeleteCounter(id);
    }
    void TearDown() override {
        OpenCounterStore(nullptr);  // lets go of the folder's database
        SetObjectStoreFolder(nullptr);
        RemoveFolder(storeFolder);
        SetObjectStoreJournalSize(kDefaultJournalSize);
    }

    // Starts again on an empty store that writes every change as a whole file, so that a
    // StoreWriteBlock makes its writes fail.
    void RestartWithWholeFileWrites() {
        ViewsTest::TearDown();
        SetObjectStoreJournalSize(0);
        SetUp();
    }

    // Adds a counter at a position (100 and above: not shown) and gives its identifier.
    CEOID Add(LPCWSTR name, WORD position, SHORT value = 0) {
        DWORD shown = 0;
        CountShownCounters(&shown);
        EXPECT_EQ(0u, AddCounter(name, L"", L""));
        CounterRecord record;
        CEOID id = 0;
        EXPECT_EQ(0u, ReadCounterAt(static_cast<WORD>(shown), &record, &id));
        record.position = position;
        record.value = value;
        EXPECT_EQ(0u, WriteCounter(id, record, position, FALSE));
        return id;
    }

    CounterRecord Read(CEOID id) {
        CounterRecord record = {};
        EXPECT_EQ(0u, ReadCounterById(id, &record));
        return record;
    }

    DWORD Count() {
        DWORD count = 0;
        CountCounters(&count);
        return count;
    }

    std::vector<std::wstring> NamesInOrder() {
        std::vector<std::wstring> names;
        CounterRecord record;
        CEOID id;
        for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i) names.push_back(record.name);
        return names;
    }

    TestApplication settings;
    TempFolder media;
    std::wstring storeFolder;
    static inline int serial = 0;
};

// Runs act on the first visible dialog box with this caption, from a timer of whatever modal
// loop is running, as soon as that box is up (polled every 20 ms, for at most 10 s).
class WhenShown {
public:
    WhenShown(LPCWSTR caption, std::function<void(HWND)> action)
        : caption_(caption), action_(std::move(action)) {
        pending_.push_back(this);
        if (pending_.size() == 1) timer_ = SetTimer(nullptr, 0, 20, Poll);
        deadline_ = GetTickCount() + 10000;
    }
    ~WhenShown() {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), this), pending_.end());
        if (pending_.empty() && timer_) {
            KillTimer(nullptr, timer_);
            timer_ = 0;
        }
    }
    bool Done() const { return done_; }

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
        if (pending_.empty()) return;
        WhenShown* next = pending_.front();
        HWND box = FindWindowW(L"#32770", next->caption_.c_str());
        if (!box || !IsWindowVisible(box)) {
            if (static_cast<LONG>(GetTickCount() - next->deadline_) > 0) {
                ADD_FAILURE() << "no window captioned "
                              << std::string(next->caption_.begin(), next->caption_.end());
                pending_.erase(pending_.begin());
            }
            return;
        }
        pending_.erase(pending_.begin());
        next->done_ = true;
        next->action_(box);
    }

    std::wstring caption_;
    std::function<void(HWND)> action_;
    DWORD deadline_ = 0;
    bool done_ = false;
    static inline std::vector<WhenShown*> pending_;
    static inline UINT_PTR timer_ = 0;
};

inline std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[512] = L"";
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// The text of a message box: its static control.
inline std::wstring MessageText(HWND box) { return ControlText(box, 0xFFFF); }

inline void Press(HWND dialog, int id, WORD code = BN_CLICKED) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// An action for WhenShown: keeps the message box's text in `text`, then presses `id`.
inline std::function<void(HWND)> ReadThenPress(std::wstring* text, int id) {
    return [text, id](HWND shown) {
        *text = MessageText(shown);
        Press(shown, id);
    };
}

inline std::vector<std::wstring> ComboEntries(HWND dialog, int id) {
    std::vector<std::wstring> entries;
    int count = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = L"";
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}
