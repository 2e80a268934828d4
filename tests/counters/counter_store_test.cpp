// The counter database: first start, counting, adding, reading, writing with renumbering,
// deleting, files of the format before the journal, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "store_test_support.h"
#include "version1_store.h"

namespace {

// Fixture giving each test a folder of its own, with the object store pointed at it. `raw` is a
// second handle on the counter database. Tests use it to plant records before the program opens
// the store, and to read stored flags words without going through the store's decoding.
class CounterStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // `serial` is incremented before use, so every SetUp, including one from Restart, gets a
        // new folder (counters-1, counters-2, …) and the cases of a table never see one another's
        // files.
        folder = MakeTestFolder(L"counters-" + std::to_wstring(++serial));
        SetObjectStoreFolder(folder.c_str());
        // `volume` names the system volume that the raw database calls below go to.
        CREATE_SYSTEMGUID(&volume);
    }
    // Called twice per Restart: once by Restart itself and once more by the framework after the
    // test.
    void TearDown() override {
        if (raw != INVALID_HANDLE_VALUE) CloseHandle(raw);
        // Resetting the handle makes the second TearDown skip CloseHandle instead of closing the
        // same handle again.
        raw = INVALID_HANDLE_VALUE;
        OpenCounterStore(nullptr);  // lets go of the folder's database
        SetObjectStoreFolder(nullptr);
        RemoveFolder(folder);
    }

    // A fresh folder for the next case of a table.
    void Restart() {
        // Order matters: the old folder is released and removed before SetUp points the store at
        // the next one.
        TearDown();
        SetUp();
    }

    // Makes the counter database as OpenCounterStore does, without the sample counter, and
    // keeps a handle of its own for writing records the way another program version might.
    void CreateEmptyStore() {
        // Same name, type and single sort on the position property that the first test checks on
        // the program's own database. Records therefore come back ordered by position.
        CEDBASEINFO info = {};
        info.dwFlags = 0x17;
        wcscpy(info.szDbaseName, L"\\Tallomat");
        info.dwDbaseType = kCounterDatabaseType;
        info.wNumSortOrder = 1;
        info.rgSortSpecs[0].propid = kPositionProperty;
        ASSERT_NE(0u, CeCreateDatabaseEx(&volume, &info));
        std::wstring name = L"\\Tallomat";
        CEOID oid = 0;
        // The name is copied into a writable string because the open takes a non-const pointer. An
        // oid of 0 asks for the database by name.
        raw = CeOpenDatabaseEx(&volume, &oid, &name[0], 0, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, raw);
    }

    // Adds one record directly: seven properties, plus the hardware key unless `withKey` is false.
    // It returns the new record's id, or 0 if the write failed.
    CEOID AddRaw(LPCWSTR name, WORD position, DWORD flags = kNewCounterFlags, bool withKey = true) {
        // Room for the most AddRaw ever writes: seven properties and the key.
        CEPROPVAL props[8] = {};
        WORD n = 0;
        props[n].propid = kPositionProperty;
        props[n++].val.uiVal = position;
        props[n].propid = kNameProperty;
        props[n++].val.lpwstr = const_cast<LPWSTR>(name);
        props[n].propid = kImageProperty;
        props[n++].val.lpwstr = const_cast<LPWSTR>(L"");
        props[n].propid = kSoundProperty;
        props[n++].val.lpwstr = const_cast<LPWSTR>(L"");
        props[n].propid = kValueProperty;
        props[n++].val.iVal = 0;
        props[n].propid = kResetValueProperty;
        props[n++].val.iVal = 0;
        props[n].propid = kFlagsProperty;
        props[n++].val.ulVal = flags;
        if (withKey) {
            props[n].propid = kHardwareKeyProperty;
            props[n++].val.uiVal = 0xC1;
        }
        // An oid of 0 makes this a new record rather than an update.
        return CeWriteRecordProps(raw, 0, n, props);
    }

    // A store holding counters with these names at these positions, opened for the program.
    void MakeStore(const std::vector<std::pair<LPCWSTR, WORD>>& counters) {
        CreateEmptyStore();
        for (const auto& c : counters) ASSERT_NE(0u, AddRaw(c.first, c.second));
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
    }

    // "name:position" of every counter, in store order.
    std::wstring Layout() {
        std::wstring all;
        CounterRecord record;
        CEOID id;
        for (WORD i = 0; ReadCounterAt(i, &record, &id) == 0; ++i) {
            if (!all.empty()) all += L' ';
            all += std::wstring(record.name) + L':' + std::to_wstring(record.position);
        }
        return all;
    }

    // If the index is past the end, this records a failure and still returns 0.
    CEOID IdAt(WORD index) {
        CounterRecord record;
        CEOID id = 0;
        EXPECT_EQ(0u, ReadCounterAt(index, &record, &id));
        return id;
    }

    // Seeks by id and reads only the flags property through `raw`. CEDB_ALLOWREALLOC lets the call
    // allocate `buffer`, which LocalFree releases. 0xFFFFFFFF comes back when the read fails, and
    // no test expects that word.
    DWORD StoredFlags(CEOID id) {
        DWORD index;
        EXPECT_EQ(id, CeSeekDatabase(raw, CEDB_SEEK_CEOID, id, &index));
        CEPROPID prop = kFlagsProperty;
        WORD count = 1;
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        DWORD flags = 0xFFFFFFFF;
        if (CeReadRecordProps(raw, CEDB_ALLOWREALLOC, &count, &prop, &buffer, &size))
            flags = reinterpret_cast<CEPROPVAL*>(buffer)->val.ulVal;
        LocalFree(buffer);
        return flags;
    }

    // Static, so it keeps counting across tests and Restarts in one process, and no folder name
    // repeats.
    static int serial;
    std::wstring folder;
    CEGUID volume;
    HANDLE raw = INVALID_HANDLE_VALUE;
};

int CounterStoreTest::serial = 0;

// An empty folder gets exactly one sample counter with fixed fields. A second open must reuse it:
// still one record, same id.
TEST_F(CounterStoreTest, FirstStartCreatesTheSampleAndSecondStartAddsNothing) {
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    DWORD count = 0;
    ASSERT_EQ(0u, CountCounters(&count));
    EXPECT_EQ(1u, count);
    ASSERT_EQ(0u, CountShownCounters(&count));
    EXPECT_EQ(1u, count);

    CounterRecord record;
    CEOID id = 0;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &id));
    EXPECT_NE(0u, id);
    EXPECT_STREQ(L"Sample", record.name);
    EXPECT_STREQ(L"Grave.gif", record.image);
    EXPECT_STREQ(L"slide.wav", record.sound);
    EXPECT_EQ(0, record.value);
    EXPECT_EQ(0, record.resetValue);
    EXPECT_EQ(0, record.position);
    EXPECT_EQ(0, record.hardwareKey);
    EXPECT_EQ(1, record.action);
    EXPECT_TRUE(record.showName);
    EXPECT_TRUE(record.soundOn);
    EXPECT_FALSE(record.locked);

    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    ASSERT_EQ(0u, CountCounters(&count));
    EXPECT_EQ(1u, count);
    CEOID again = 0;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &again));
    EXPECT_EQ(id, again);

    // The stored record: eight properties, flags word 0x501, in the counter database.
    std::wstring name = L"\\Tallomat";
    CEOID dbOid = 0;
    // Opened only after the program built the database, so the checks below see what the program
    // stored.
    raw = CeOpenDatabaseEx(&volume, &dbOid, &name[0], 0, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, raw);
    EXPECT_EQ(0x501u, StoredFlags(id));
    CEOIDINFO info = {};
    ASSERT_TRUE(CeOidGetInfoEx(&volume, dbOid, &info));
    EXPECT_EQ(kCounterDatabaseType, info.infDatabase.dwDbaseType);
    EXPECT_EQ(kPositionProperty, info.infDatabase.rgSortSpecs[0].propid);
    WORD props = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    DWORD index;
    CeSeekDatabase(raw, CEDB_SEEK_CEOID, id, &index);
    // A null property list with a count of 0 reads every property of the record and returns how
    // many there were in `props`.
    ASSERT_NE(0u, CeReadRecordProps(raw, CEDB_ALLOWREALLOC, &props, nullptr, &buffer, &size));
    EXPECT_EQ(8, props);
    LocalFree(buffer);
}

// Shown counters are counted upward from position 0 while positions stay consecutive.
// {0,1,2,100,101} gives 3. In the last case position 6 stays outside the shown run, so the count
// is 5.
TEST_F(CounterStoreTest, ShownCountStopsAtTheFirstHiddenCounter) {
    struct Case {
        std::vector<WORD> positions;
        DWORD shown;
    };
    const Case cases[] = {
        {{}, 0},
        {{0, 1, 2, 100, 101}, 3},
        {{100, 101}, 0},
        {{0, 1, 2, 3, 4, 5}, 6},
        {{0, 1, 2, 3, 4, 6}, 5},
    };
    for (const Case& c : cases) {
        Restart();
        CreateEmptyStore();
        for (WORD p : c.positions) AddRaw(L"x", p);
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
        // Starts at 99 so the empty case proves the count is written as 0, not just left alone.
        DWORD shown = 99;
        EXPECT_EQ(0u, CountShownCounters(&shown));
        EXPECT_EQ(c.shown, shown) << c.positions.size() << " counters";
    }
}

// The blank counter takes the first position after the shown run (3 here), ahead of hidden H:103.
// It gets empty strings, value 0 and the same flags word as the sample, so the total goes from 4
// to 5.
TEST_F(CounterStoreTest, BlankCounterGoesAfterTheShownOnes) {
    MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"H", 103}});
    ASSERT_EQ(0u, AddBlankCounter());
    EXPECT_EQ(L"A:0 B:1 C:2 :3 H:103", Layout());
    CounterRecord record;
    CEOID id;
    ASSERT_EQ(0u, ReadCounterAt(3, &record, &id));
    EXPECT_STREQ(L"", record.name);
    EXPECT_STREQ(L"", record.image);
    EXPECT_STREQ(L"", record.sound);
    EXPECT_EQ(0, record.value);
    EXPECT_EQ(0x501u, StoredFlags(id));
    DWORD count;
    ASSERT_EQ(0u, CountCounters(&count));
    EXPECT_EQ(5u, count);
}

// Moving B from 1 to 100 shifts the counters above its old slot down by one (C 2→1, D 3→2), so the
// shown run stays gapless.
TEST_F(CounterStoreTest, MovingTheSecondOfFourOutOfTheShownSlots) {
    MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"D", 3}});
    CEOID id = IdAt(1);
    CounterRecord record;
    ASSERT_EQ(0u, ReadCounterById(id, &record));
    record.position = 100;
    // The third argument is the counter's old position. TRUE asks for the other records to be
    // renumbered.
    EXPECT_EQ(0u, WriteCounter(id, record, 1, TRUE));
    EXPECT_EQ(L"A:0 C:1 D:2 B:100", Layout());
}

// Moves the counter at one slot to another and checks the order the user sees.
TEST_F(CounterStoreTest, MovingCountersToEarlierAndLaterSlots) {
    struct Case {
        WORD from;
        WORD to;
        LPCWSTR expected;
    };
    const Case cases[] = {
        {4, 1, L"A:0 E:1 B:2 C:3 D:4 F:5"},     {5, 0, L"F:0 A:1 B:2 C:3 D:4 E:5"},
        {3, 2, L"A:0 B:1 D:2 C:3 E:4 F:5"},     {1, 3, L"A:0 C:1 D:2 B:3 E:4 F:5"},
        {0, 5, L"B:0 C:1 D:2 E:3 F:4 A:5"},     {2, 3, L"A:0 B:1 D:2 C:3 E:4 F:5"},
        {2, 100, L"A:0 B:1 D:2 E:3 F:4 C:100"},
    };
    for (const Case& c : cases) {
        Restart();
        MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"D", 3}, {L"E", 4}, {L"F", 5}});
        CEOID id = IdAt(c.from);
        CounterRecord record;
        ASSERT_EQ(0u, ReadCounterById(id, &record));
        record.position = c.to;
        EXPECT_EQ(0u, WriteCounter(id, record, c.from, TRUE));
        EXPECT_EQ(c.expected, Layout()) << c.from << " to " << c.to;
        // Only a shown slot equals the counter's index in store order. C at 100 is read at index
        // 5.
        if (c.to < kShownSlots) {
            EXPECT_EQ(id, IdAt(c.to));
        }
    }
}

// H moves from 104 to 1. Everything from 1 up to 103 moves up by one, so B, C and G become 2, 3
// and 104.
TEST_F(CounterStoreTest, HiddenCounterShownAgain) {
    MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"G", 103}, {L"H", 104}});
    CEOID id = IdAt(4);  // H
    CounterRecord record;
    ASSERT_EQ(0u, ReadCounterById(id, &record));
    record.position = 1;
    EXPECT_EQ(0u, WriteCounter(id, record, 104, TRUE));
    EXPECT_EQ(L"A:0 H:1 B:2 C:3 G:104", Layout());
}

TEST_F(CounterStoreTest, RenumberingLeavesRecordsOutsideItsRangeAlone) {
    // Positions that the pass would change if it reached them.
    MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"D", 3}, {L"G", 150}, {L"H", 160}});
    // C moves from 2 to 1, so only B, at 1, lies in the range and moves to 2.
    CEOID id = IdAt(2);
    CounterRecord record;
    ASSERT_EQ(0u, ReadCounterById(id, &record));
    record.position = 1;
    EXPECT_EQ(0u, WriteCounter(id, record, 2, TRUE));
    EXPECT_EQ(L"A:0 C:1 B:2 D:3 G:150 H:160", Layout());

    // Without renumbering only the record itself changes.
    ASSERT_EQ(0u, ReadCounterById(id, &record));
    // The rename and new value are written with FALSE, so no other position changes; only the name
    // differs in the layout.
    wcscpy(record.name, L"Cee");
    record.value = -12;
    EXPECT_EQ(0u, WriteCounter(id, record, 1, FALSE));
    EXPECT_EQ(L"A:0 Cee:1 B:2 D:3 G:150 H:160", Layout());
}

// Deleting B closes its gap (C 2→1). AddCounter then fills position 2 ahead of hidden H, giving
// three shown counters. Deleting an id that no record has returns false.
TEST_F(CounterStoreTest, DeleteThenAdd) {
    MakeStore({{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"H", 103}});
    EXPECT_TRUE(DeleteCounter(IdAt(1)));
    EXPECT_EQ(L"A:0 C:1 H:103", Layout());
    ASSERT_EQ(0u, AddCounter(L"N", L"", L""));
    EXPECT_EQ(L"A:0 C:1 N:2 H:103", Layout());
    DWORD shown;
    ASSERT_EQ(0u, CountShownCounters(&shown));
    EXPECT_EQ(3u, shown);
    EXPECT_FALSE(DeleteCounter(0x7777));
}

// Gaps and ties that an interrupted delete or renumbering leaves are closed at the next open.
TEST_F(CounterStoreTest, OpenClosesGapsAndTiesInTheShownPositions) {
    struct Case {
        std::vector<std::pair<LPCWSTR, WORD>> counters;
        LPCWSTR expected;
    };
    const Case cases[] = {
        {{{L"A", 0}, {L"C", 2}, {L"D", 5}, {L"H", 107}}, L"A:0 C:1 D:2 H:107"},
        {{{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}}, L"A:0 B:1 C:2 D:3"},
        {{{L"A", 0}, {L"C", 2}, {L"D", 3}, {L"B", 3}, {L"H", 6}}, L"A:0 C:1 D:2 B:3 H:6"},
    };
    for (const Case& c : cases) {
        Restart();
        MakeStore(c.counters);
        EXPECT_EQ(c.expected, Layout());
    }
}

// Each case pairs a stored flags word with the action and booleans the reader must derive. Writing
// those fields back, through WriteCounterFlags or BuildCounterFlags, must give the same word
// again.
TEST_F(CounterStoreTest, FlagsWords) {
    struct Case {
        DWORD flags;
        int action;
        bool showName, locked, soundOn;
    };
    const Case cases[] = {
        {0x7FF, -1, true, true, true},
        {0x1FF, -1, true, false, false},
        {0x501, 1, true, false, true},
        {0x201, 1, false, true, false},
    };
    CreateEmptyStore();
    WORD position = 0;
    // Positions 0, 1, 2, … in table order, so index i reads case i.
    for (const Case& c : cases) AddRaw(L"x", position++, c.flags);
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    for (WORD i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        CounterRecord record;
        CEOID id;
        ASSERT_EQ(0u, ReadCounterAt(i, &record, &id));
        EXPECT_EQ(c.action, record.action) << std::hex << c.flags;
        EXPECT_EQ(c.showName, record.showName != 0) << std::hex << c.flags;
        EXPECT_EQ(c.locked, record.locked != 0) << std::hex << c.flags;
        EXPECT_EQ(c.soundOn, record.soundOn != 0) << std::hex << c.flags;
        // Written back, the word is the same (booleans as read or as 1).
        EXPECT_EQ(0u, WriteCounterFlags(id, record));
        EXPECT_EQ(c.flags, StoredFlags(id));
        record.locked = record.locked ? 1 : 0;
        EXPECT_EQ(c.flags, BuildCounterFlags(record));
    }
}

// The first record lacks the hardware key. The second holds only a position of 1. Filling `record`
// with 0x55 first shows that every missing field is actually written as zero or empty.
TEST_F(CounterStoreTest, MissingPropertiesReadAsZeroOrEmpty) {
    CreateEmptyStore();
    AddRaw(L"NoKey", 0, kNewCounterFlags, false);
    CEPROPVAL position = {};
    position.propid = kPositionProperty;
    position.val.uiVal = 1;
    // Another new record, written with nothing but its position.
    ASSERT_NE(0u, CeWriteRecordProps(raw, 0, 1, &position));
    ASSERT_EQ(0u, OpenCounterStore(nullptr));

    CounterRecord record;
    memset(&record, 0x55, sizeof record);
    CEOID id;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &id));
    EXPECT_STREQ(L"NoKey", record.name);
    EXPECT_EQ(0, record.hardwareKey);

    memset(&record, 0x55, sizeof record);
    ASSERT_EQ(0u, ReadCounterAt(1, &record, &id));
    EXPECT_STREQ(L"", record.name);
    EXPECT_STREQ(L"", record.image);
    EXPECT_EQ(0, record.value);
    EXPECT_EQ(0, record.action);
    EXPECT_FALSE(record.showName);
    EXPECT_EQ(1, record.position);
}

// The name field keeps 23 characters and the image 259. A surrogate pair that would be split by
// the cut is dropped whole, leaving 22 characters.
TEST_F(CounterStoreTest, OverLongStoredStringsAreCutToTheirFields) {
    CreateEmptyStore();
    std::wstring longName(40, L'n');
    // The pair starts at index 22, right at the name's cut.
    std::wstring pairAtCut = std::wstring(22, L'p') + L"\xD83D\xDE00" + L"tail";
    std::wstring longImage(300, L'i');
    CEOID id = AddRaw(longName.c_str(), 0);
    AddRaw(pairAtCut.c_str(), 1);
    CEPROPVAL image = {};
    image.propid = kImageProperty;
    image.val.lpwstr = &longImage[0];
    // Writes onto the first record by its id, replacing the empty image AddRaw gave it.
    ASSERT_EQ(id, CeWriteRecordProps(raw, id, 1, &image));
    ASSERT_EQ(0u, OpenCounterStore(nullptr));

    CounterRecord record;
    CEOID read;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &read));
    EXPECT_EQ(longName.substr(0, 23), record.name);
    EXPECT_EQ(longImage.substr(0, 259), record.image);
    EXPECT_STREQ(L"", record.sound);  // the field after image is untouched by the cut
    ASSERT_EQ(0u, ReadCounterAt(1, &record, &read));
    EXPECT_EQ(std::wstring(22, L'p'), record.name);  // no half of the pair

    // A caller's record without a terminator is stored cut as well.
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &read));
    // Fills the whole name array, so no terminator is left.
    for (WCHAR& c : record.name) c = L'z';
    EXPECT_EQ(0u, WriteCounter(read, record, 0, FALSE));
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &read));
    EXPECT_EQ(std::wstring(23, L'z'), record.name);
}

// Value, key and flags are each stored on their own and survive a reopen. The changed name in
// memory is never written, so "Sample" comes back.
TEST_F(CounterStoreTest, SinglePropertyWritesLastAcrossRestarts) {
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    CounterRecord record;
    CEOID id;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &id));
    record.value = -9999;
    record.hardwareKey = 0xC3;
    record.locked = TRUE;
    record.name[0] = L'X';  // not written by the single-property writes
    EXPECT_EQ(0u, WriteCounterValue(id, record));
    EXPECT_EQ(0u, WriteCounterKey(id, record));
    EXPECT_EQ(0u, WriteCounterFlags(id, record));

    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    CounterRecord after;
    ASSERT_EQ(0u, ReadCounterById(id, &after));
    EXPECT_EQ(-9999, after.value);
    EXPECT_EQ(0xC3, after.hardwareKey);
    EXPECT_TRUE(after.locked);
    EXPECT_STREQ(L"Sample", after.name);

    // Past the end: error 25, outputs untouched.
    CEOID untouched = 0x1234;
    memset(&after, 0x55, sizeof after);
    // The store holds only the sample, so index 1 is past the end.
    EXPECT_EQ(static_cast<DWORD>(ERROR_SEEK), ReadCounterAt(1, &after, &untouched));
    EXPECT_EQ(0x1234u, untouched);
    EXPECT_EQ(0x5555, static_cast<WORD>(after.value));
}

// A file in the old format opens without being written: the bytes stay the same. It yields four
// counters with ids 1 to 4. A single value write then rewrites the whole file in the current
// format, and a reopen shows all four again.
TEST_F(CounterStoreTest, FileOfTheFormatBeforeTheJournalOpensWithAllItsCounters) {
    std::vector<BYTE> old(std::begin(kVersion1CounterStore), std::end(kVersion1CounterStore));
    ASSERT_TRUE(WriteFileBytes(CounterStoreFile(folder), old));
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &bytes));
    EXPECT_EQ(old, bytes);  // opening only reads

    struct Expected {
        LPCWSTR name, image, sound;
        SHORT value, resetValue;
        WORD position;
        BYTE hardwareKey;
        signed char action;
        bool locked;
    };
    const Expected expected[] = {
        {L"Sample", L"Grave.gif", L"slide.wav", 17, 0, 0, 0, 1, false},
        {L"Laps", L"Flag.gif", L"", -42, 0, 1, 0xC3, 1, false},
        {L"Cups of tea", L"", L"Pour.wav", 9999, 0, 2, 0, -1, true},
        {L"Hidden", L"", L"", 0, 5, 100, 0, 1, false},
    };
    // Takes the first counter's value separately, because it is 17 before the write and 18 after.
    auto check = [&](SHORT firstValue) {
        DWORD count = 0;
        ASSERT_EQ(0u, CountCounters(&count));
        ASSERT_EQ(4u, count);
        for (WORD i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            CounterRecord r;
            CEOID id;
            ASSERT_EQ(0u, ReadCounterAt(i, &r, &id));
            EXPECT_EQ(i + 1u, id);
            EXPECT_STREQ(expected[i].name, r.name);
            EXPECT_STREQ(expected[i].image, r.image);
            EXPECT_STREQ(expected[i].sound, r.sound);
            EXPECT_EQ(i == 0 ? firstValue : expected[i].value, r.value);
            EXPECT_EQ(expected[i].resetValue, r.resetValue);
            EXPECT_EQ(expected[i].position, r.position);
            EXPECT_EQ(expected[i].hardwareKey, r.hardwareKey);
            EXPECT_EQ(expected[i].action, r.action);
            EXPECT_EQ(expected[i].locked, r.locked != 0);
            EXPECT_TRUE(r.showName && r.soundOn);
        }
    };
    check(17);

    // The first change writes the file anew in the current format, with every counter.
    CounterRecord first;
    CEOID id;
    ASSERT_EQ(0u, ReadCounterAt(0, &first, &id));
    first.value = 18;
    ASSERT_EQ(0u, WriteCounterValue(id, first));
    ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &bytes));
    ASSERT_GT(bytes.size(), 8u);
    // Offset 8 of the rewritten file holds the format number.
    EXPECT_EQ(2, bytes[8]);  // version
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    check(18);
}

// Each damage case starts from a fresh store holding the sample and a blank counter. After the
// bytes are changed, the open must fail. Every later call must fail too, and the damaged bytes
// must stay on disk exactly as they were.
TEST_F(CounterStoreTest, DamagedStoreIsNeverTouched) {
    struct Damage {
        const char* what;
        void (*apply)(std::vector<BYTE>*);
    };
    const Damage damages[] = {
        {"first byte flipped", [](std::vector<BYTE>* b) { (*b)[0] ^= 0xFF; }},
        {"middle byte flipped", [](std::vector<BYTE>* b) { (*b)[b->size() / 2] ^= 0x01; }},
        {"last byte flipped", [](std::vector<BYTE>* b) { b->back() ^= 0x80; }},
        {"last byte cut", [](std::vector<BYTE>* b) { b->pop_back(); }},
        {"cut in half", [](std::vector<BYTE>* b) { b->resize(b->size() / 2); }},
        {"empty", [](std::vector<BYTE>* b) { b->clear(); }},
        {"zeros", [](std::vector<BYTE>* b) { std::fill(b->begin(), b->end(), 0); }},
        {"byte added", [](std::vector<BYTE>* b) { b->push_back(0); }},
    };
    for (const Damage& d : damages) {
        Restart();
        ASSERT_EQ(0u, OpenCounterStore(nullptr));
        ASSERT_EQ(0u, AddBlankCounter());
        std::vector<BYTE> bytes;
        ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &bytes));
        d.apply(&bytes);
        ASSERT_TRUE(WriteFileBytes(CounterStoreFile(folder), bytes));

        DWORD error = OpenCounterStore(nullptr);
        EXPECT_NE(0u, error) << d.what;
        // A not-found error would make the damaged file look like a missing one, so it does not
        // count as a refusal here.
        EXPECT_NE(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error) << d.what;
        // Every later operation fails, and nothing is written.
        DWORD count = 7;
        EXPECT_NE(0u, AddBlankCounter()) << d.what;
        EXPECT_NE(0u, CountCounters(&count)) << d.what;
        std::vector<BYTE> after;
        ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &after));
        EXPECT_EQ(bytes, after) << d.what;
    }

    // A folder in the file's place.
    Restart();
    // A directory stands where the store file belongs. The open must refuse it and leave it a
    // directory.
    ASSERT_TRUE(CreateDirectoryW(CounterStoreFile(folder).c_str(), nullptr));
    DWORD error = OpenCounterStore(nullptr);
    EXPECT_NE(0u, error);
    EXPECT_NE(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
    DWORD attributes = GetFileAttributesW(CounterStoreFile(folder).c_str());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
