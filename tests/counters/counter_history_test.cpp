// Counter history: the cap, restarts, clearing and restoring; the CSV text; restoring
// counters from Copy All's text, its undo, and clipboards that must change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counters/counter_clipboard.h"
#include "counters/counter_history.h"
#include "counters/counter_paste.h"
#include "counters/counter_store.h"
#include "counters/history_csv.h"
#include "store_test_support.h"

namespace {

class CounterHistoryTest : public ::testing::Test {
protected:
    // Each test gets its own folder, named from the shared serial, and points the object store at
    // it.
    void SetUp() override {
        folder = MakeTestFolder(L"history-" + std::to_wstring(++serial));
        SetObjectStoreFolder(folder.c_str());
    }
    // The history is closed and the store lets go of its database before the folder is cleared and
    // removed.
    void TearDown() override {
        CloseCounterHistory();
        OpenCounterStore(nullptr);  // lets go of the folder's database
        SetObjectStoreFolder(nullptr);
        RemoveFolder(folder);
    }

    // Entries come back oldest first; a non-zero result fails the test, but what was read is still
    // returned.
    std::vector<HistoryEntry> Read(CEOID counter) {
        std::vector<HistoryEntry> entries;
        EXPECT_EQ(0u, ReadCounterHistory(counter, &entries));
        return entries;
    }

    // A store with these counters and values, no sample.
    void MakeStore(const std::vector<std::pair<std::wstring, SHORT>>& counters) {
        // Deletes every counter by reading index 0 until nothing is left, then adds each given
        // counter and writes its value.
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
        CounterRecord record;
        CEOID id;
        while (ReadCounterAt(0, &record, &id) == 0) ASSERT_TRUE(DeleteCounter(id));
        for (const auto& c : counters) {
            ASSERT_EQ(0u, AddCounter(c.first.c_str(), L"", L""));
            DWORD n = 0;
            CountCounters(&n);
            // A new counter is taken to be the last in store order, at index count minus 1.
            ASSERT_EQ(0u, ReadCounterAt(static_cast<WORD>(n - 1), &record, &id));
            record.value = c.second;
            ASSERT_EQ(0u, WriteCounterValue(id, record));
        }
    }

    // Copy All's text of the store: every counter in store order.
    std::wstring CopyAllText() {
        // Lines are joined by the separator, with none after the last; an empty store gives empty
        // text.
        std::wstring text;
        CounterRecord record;
        CEOID id;
        for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i) {
            WCHAR line[kCounterLineLength];
            FormatCounterLine(record, line);
            if (i) text += kCounterLineSeparator;
            text += line;
        }
        return text;
    }

    // Exact, case-sensitive match; 0 when no counter has the name.
    CEOID IdOf(LPCWSTR name) {
        CounterRecord record;
        CEOID id;
        for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i)
            if (!wcscmp(record.name, name)) return id;
        return 0;
    }

    static int serial;
    std::wstring folder;
};

int CounterHistoryTest::serial = 0;

// Identifiers used directly in the history, with no counter in the store behind them.
const CEOID kA = 11, kB = 12;

TEST_F(CounterHistoryTest, CappedAtTheNewestThousandAndKeptOverRestarts) {
    // Times 1001 to 2060; each change raises the value by one, so value i with change +1.
    for (int i = 1; i <= 1060; ++i) ASSERT_EQ(0u, RecordCounterChangeAt(kA, 1000 + i, i - 1, i));
    // 3 to 1 is kept as value 1 with change -2.
    ASSERT_EQ(0u, RecordCounterChangeAt(kB, 5000, 3, 1));
    ASSERT_EQ(0u, RecordCounterChangeAt(kB, 5001, 1, 1));  // no change: nothing kept
    EXPECT_TRUE(CounterHistoryUnsaved());
    ASSERT_EQ(0u, CloseCounterHistory());

    std::vector<HistoryEntry> a = Read(kA);
    ASSERT_EQ(kMaxHistoryEntries, a.size());
    // Of 1,060 changes, the 1,000 newest are kept, so the oldest kept is the 61st: value 61 at
    // time 1061.
    EXPECT_EQ(61, a.front().value);
    EXPECT_EQ(1061u, a.front().time);
    EXPECT_EQ(1060, a.back().value);
    EXPECT_EQ(1, a.back().change);
    std::vector<HistoryEntry> b = Read(kB);
    ASSERT_EQ(1u, b.size());
    EXPECT_EQ(-2, b[0].change);
    EXPECT_FALSE(CounterHistoryUnsaved());

    // More changes after a restart keep the cap, exactly, across restarts.
    for (int i = 1061; i <= 1075; ++i) ASSERT_EQ(0u, RecordCounterChangeAt(kA, 1000 + i, i - 1, i));
    // Fifteen more push the front from 61 to 76, and the back becomes 1075.
    ASSERT_EQ(0u, CloseCounterHistory());
    a = Read(kA);
    ASSERT_EQ(kMaxHistoryEntries, a.size());
    EXPECT_EQ(76, a.front().value);
    EXPECT_EQ(1075, a.back().value);
}

TEST_F(CounterHistoryTest, ClearedOnlyForItsCounterAndRestoredUnderANewIdentifier) {
    for (int i = 1; i <= 120; ++i) RecordCounterChangeAt(kA, i, i - 1, i);
    RecordCounterChangeAt(kB, 7, 0, -1);
    // Copied before the clear, to serve as the backup restored below.
    std::vector<HistoryEntry> kept = Read(kA);
    ASSERT_EQ(0u, ClearCounterHistory(kA));
    ASSERT_EQ(0u, CloseCounterHistory());
    // Clearing kA leaves kB's single entry in place.
    EXPECT_TRUE(Read(kA).empty());
    EXPECT_EQ(1u, Read(kB).size());

    const CEOID back = 99;
    // Identifier 99 has no history yet; the restore keeps each entry's time and value.
    ASSERT_EQ(0u, RestoreCounterHistory(back, kept));
    ASSERT_EQ(0u, CloseCounterHistory());
    std::vector<HistoryEntry> restored = Read(back);
    ASSERT_EQ(kept.size(), restored.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].time, restored[i].time);
        EXPECT_EQ(kept[i].value, restored[i].value);
    }
}

TEST(HistoryCsv, TimesNamesAndOrder) {
    // Fields are year, month, day of week, day, hour, minute, second and milliseconds; the day of
    // week given as 0 plays no part in the text.
    SYSTEMTIME t = {2026, 12, 0, 15, 13, 48, 2, 0};
    const DWORD time = HistoryTimeFromSystemTime(t);
    EXPECT_EQ(L"2026-12-15T13:48:02", FormatHistoryTime(time));
    EXPECT_EQ(L"2000-01-01T00:00:00", FormatHistoryTime(0));

    const struct {
        LPCWSTR name, field;
    } names[] = {
        {L"Cups", L"Cups"},
        {L"Cups, large", L"\"Cups, large\""},
        {L"5\" nails", L"\"5\"\" nails\""},
        {L"two\r\nlines", L"\"two\r\nlines\""},
        {L"new\nline", L"\"new\nline\""},
        {L"", L""},
        {L" blanks ", L" blanks "},
    };
    // A field holding a comma, a quote, CR or LF is wrapped in quotes, with inner quotes doubled;
    // empty names and names with blanks at the edges go out as they are.
    for (const auto& n : names) EXPECT_EQ(n.field, QuoteCsvField(n.name)) << n.name;

    // Entries are time, value and change. The rows are merged by time across counters; at the
    // equal time, Cups, large comes before Tea as in the list. Positive changes get a plus sign.
    std::vector<CounterHistoryRows> rows = {
        {L"Cups, large", {{time, 1, 1}, {time + 60, 2, 1}}},
        {L"Tea", {{time, -1, -1}, {time + 1, 9999, 10000}}},
    };
    EXPECT_EQ(
        L"Time,Counter,Value,Change\r\n"
        L"2026-12-15T13:48:02,\"Cups, large\",1,+1\r\n"
        L"2026-12-15T13:48:02,Tea,-1,-1\r\n"
        L"2026-12-15T13:48:03,Tea,9999,+10000\r\n"
        L"2026-12-15T13:49:02,\"Cups, large\",2,+1\r\n",
        FormatHistoryCsv(rows));
    // No rows still give the header line.
    EXPECT_EQ(L"Time,Counter,Value,Change\r\n", FormatHistoryCsv({}));
}

TEST(PasteParse, Lines) {
    const struct {
        LPCWSTR text;
        LPCWSTR parsed;  // "name=value;" per counter
        int skipped;
    } cases[] = {
        {L"Cups 7\r\nTea -3", L"Cups=7;Tea=-3;", 0},
        {L"Cups 7\nTea 3\n", L"Cups=7;Tea=3;", 0},
        {L"Big cups  12\r\n 5\r\n\r\n", L"Big cups =12;=5;", 0},
        {L"Tabbed\t+9", L"Tabbed=9;", 0},
        {L"A 9999\nB -9999\nC 10000\nD -10000\nE 99999\nF 00012", L"A=9999;B=-9999;F=12;", 3},
        {L"novalue\nNo value \nx 1.5\ny 0x10\nz -\nw 12a\n7", L"", 7},
        {L"Cups 1\nTea 2\nCups 3", L"Cups=3;Tea=2;", 0},
        {L"abcdefghijklmnopqrstuvw 1\nabcdefghijklmnopqrstuvwx 1", L"abcdefghijklmnopqrstuvw=1;",
         1},
        {L"bell\a 1\nok 2", L"ok=2;", 1},
        {L"", L"", 0},
    };
    // The last blank or tab splits name from value, so "Big cups  12" keeps one blank at the end
    // of the name and " 5" gives an empty name. Blank lines are neither read nor counted as
    // skipped. A plus sign or leading zeros are allowed, but values past 9999 either way are
    // skipped. A name of 24 characters, or one with a control character, is skipped. A repeated
    // name keeps its first place and its last value.
    for (const auto& c : cases) {
        PasteLines lines = ParseCounterLines(c.text);
        std::wstring parsed;
        for (const auto& counter : lines.counters)
            parsed += counter.name + L"=" + std::to_wstring(counter.value) + L";";
        EXPECT_EQ(c.parsed, parsed) << c.text;
        EXPECT_EQ(c.skipped, lines.skipped) << c.text;
    }
}

TEST_F(CounterHistoryTest, CopyAllIntoAnEmptiedStoreAndPasteGivesTheSameCounters) {
    // The names cover a comma, an empty name, quotes and 23 characters, the longest the parser
    // keeps.
    MakeStore({{L"Cups", 7},
               {L"Big cups, large", -9999},
               {L"", 9999},
               {L"Tea \"green\"", 0},
               {L"abcdefghijklmnopqrstuvw", -1}});
    const std::wstring copied = CopyAllText();
    // Empties the store, so every pasted line must add a counter.
    MakeStore({});
    PasteOutcome outcome;
    // Six is the most counters the store may hold; the five lines fit under it.
    ASSERT_EQ(0u, ApplyPastedCounters(ParseCounterLines(copied), 6, &outcome));
    EXPECT_EQ(0, outcome.set);
    EXPECT_EQ(5, outcome.added);
    EXPECT_EQ(0, outcome.skipped);
    // The same text means names, values and order came back unchanged.
    EXPECT_EQ(copied, CopyAllText());
    // Each pasted value that differs from a new counter's 0 is a change in the history.
    EXPECT_EQ(1u, Read(IdOf(L"Cups")).size());
    // Tea's pasted 0 equals a new counter's 0, so it adds no entry.
    EXPECT_TRUE(Read(IdOf(L"Tea \"green\"")).empty());
}

TEST_F(CounterHistoryTest, PasteSetsAddsUpToTheLimitAndOneUndoTakesItAllBack) {
    MakeStore({{L"Cups", 7}, {L"Tea", 2}, {L"Coffee", 4}, {L"Water", 1}});
    const std::wstring before = CopyAllText();
    PasteOutcome outcome;
    // Tea is set to the value it already has and Cups goes from 7 to 70. "cups" differs in case,
    // so it is added. The fourth and fifth counters make six, so Third is skipped, and "bad" has
    // no value.
    ASSERT_EQ(0u, ApplyPastedCounters(ParseCounterLines(L"Tea 2\r\nCups 70\r\nNew one 5\r\n"
                                                        L"cups 1\r\nThird 3\r\nbad\r\n"),
                                      6, &outcome));
    EXPECT_EQ(2, outcome.set);  // Tea, Cups; names match exactly
    EXPECT_EQ(2, outcome.added);  // New one, cups: then the store is full
    EXPECT_EQ(2, outcome.skipped);  // Third, bad
    EXPECT_EQ(L"Cups 70\r\nTea 2\r\nCoffee 4\r\nWater 1\r\nNew one 5\r\ncups 1", CopyAllText());
    std::vector<HistoryEntry> cups = Read(IdOf(L"Cups"));
    ASSERT_EQ(1u, cups.size());
    // 70 - 7 = 63.
    EXPECT_EQ(63, cups[0].change);

    const CEOID cupsId = IdOf(L"Cups");
    std::vector<CounterSnapshot> snapshots;
    // The snapshots hold the counters as they were before the Paste, so one restore takes back the
    // sets and the adds together.
    ASSERT_EQ(0u, SnapshotsBeforePaste(outcome, &snapshots));
    UndoRecord undo;
    undo.RecordCounters(snapshots);
    CEOID shown = 0;
    ASSERT_EQ(0u, undo.RestoreCounters(&shown));
    EXPECT_EQ(before, CopyAllText());
    cups = Read(cupsId);
    ASSERT_EQ(2u, cups.size());  // the undo is a change of its own
    // The undo takes Cups from 70 back to 7, so its second entry has change -63.
    EXPECT_EQ(-63, cups[1].change);
    // Undone again, the Paste comes back whole.
    ASSERT_EQ(0u, undo.RestoreCounters(&shown));
    const std::wstring again = CopyAllText();
    // Only the four old counters are checked at their places; the two added ones are only looked
    // for somewhere in the text.
    EXPECT_EQ(0u, again.find(L"Cups 70\r\nTea 2\r\nCoffee 4\r\nWater 1\r\n")) << again;
    EXPECT_NE(std::wstring::npos, again.find(L"New one 5")) << again;
    EXPECT_NE(std::wstring::npos, again.find(L"cups 1")) << again;
}

TEST_F(CounterHistoryTest, BadClipboardsChangeNothing) {
    std::wstring binary;
    DWORD seed = 12345;
    // A fixed-seed linear congruential generator gives the same 4,096 characters on every run. The
    // high 16 bits of each step become the character, and a zero is turned into 1 so that the text
    // holds no NUL.
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        WCHAR c = static_cast<WCHAR>(seed >> 16);
        binary += c ? c : L'\x1';
    }
    std::wstring megabyte;
    while (megabyte.size() < 512 * 1024) megabyte += L"Cups 12345\r\n";
    // 300 characters is far past the 23 that a name may have.
    const std::wstring longName = std::wstring(300, L'n') + L" 5";
    const struct {
        const char* what;
        std::wstring text;
    } cases[] = {
        {"empty", L""},           {"binary", binary},
        {"1 MB", megabyte},       {"no value", L"Cups\r\nTea \r\n"},
        {"99999", L"Cups 99999"}, {"300 characters", longName},
    };
    MakeStore({{L"Cups", 7}, {L"Tea", 2}});
    const std::wstring before = CopyAllText();
    for (const auto& c : cases) {
        PasteLines lines = ParseCounterLines(c.text);
        EXPECT_TRUE(lines.counters.empty()) << c.what;
        PasteOutcome outcome;
        // Nothing to apply still returns 0 and leaves the store's text as it was.
        ASSERT_EQ(0u, ApplyPastedCounters(lines, 6, &outcome)) << c.what;
        EXPECT_EQ(0, outcome.set + outcome.added) << c.what;
        EXPECT_EQ(before, CopyAllText()) << c.what;
    }
    // None of the pastes changed a value, so Cups has no history.
    EXPECT_TRUE(Read(IdOf(L"Cups")).empty());

    // A megabyte of one good line again and again sets the counter once.
    std::wstring repeated;
    while (repeated.size() < 512 * 1024) repeated += L"Cups 9\r\n";
    PasteOutcome outcome;
    ASSERT_EQ(0u, ApplyPastedCounters(ParseCounterLines(repeated), 6, &outcome));
    // The repeated name collapses to one counter, so Cups is set once, from 7 to 9, and one entry
    // is kept.
    EXPECT_EQ(1, outcome.set);
    EXPECT_EQ(L"Cups 9\r\nTea 2", CopyAllText());
    EXPECT_EQ(1u, Read(IdOf(L"Cups")).size());
}

}  // namespace
