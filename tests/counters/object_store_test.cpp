// The object-store calls of the Pocket PC layer: errors, order, reads, writes, files.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pocketpc/object_store.h"
#include "pocketpc/object_store_file.h"
#include "store_test_support.h"

namespace {

const CEPROPID kKey = 0x00010012;  // CEVT_UI2, the sort property
const CEPROPID kText = 0x0001001F;  // CEVT_LPWSTR
const CEPROPID kNumber = 0x00010002;  // CEVT_I2
const CEPROPID kWord = 0x00010013;  // CEVT_UI4
const CEPROPID kBlob = 0x00010041;  // CEVT_BLOB

class ObjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTestFolder(L"objstore-" + std::to_wstring(++serial));
        SetObjectStoreFolder(folder.c_str());
        CREATE_SYSTEMGUID(&volume);
    }
    void TearDown() override {
        for (HANDLE h : handles) CloseHandle(h);
        handles.clear();
        SetObjectStoreJournalSize(kDefaultJournalSize);
        SetObjectStoreFolder(nullptr);
        RemoveFolder(folder);
    }

    // A fresh folder for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    CEOID Create(LPCWSTR name, DWORD sortFlags = 0) {
        CEDBASEINFO info = {};
        info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS;
        wcscpy(info.szDbaseName, name);
        info.dwDbaseType = 0x1234;
        info.wNumSortOrder = 1;
        info.rgSortSpecs[0].propid = kKey;
        info.rgSortSpecs[0].dwFlags = sortFlags;
        return CeCreateDatabaseEx(&volume, &info);
    }

    HANDLE Open(LPCWSTR name, CEOID* oid = nullptr, DWORD flags = 0) {
        CEOID found = 0;
        std::wstring copy = name;
        HANDLE h = CeOpenDatabaseEx(&volume, &found, &copy[0], 0, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE) handles.push_back(h);
        if (oid) *oid = found;
        return h;
    }

    void Close(HANDLE h) {
        for (auto it = handles.begin(); it != handles.end(); ++it)
            if (*it == h) {
                handles.erase(it);
                break;
            }
        CloseHandle(h);
    }

    // A new record with the key and a text.
    CEOID Add(HANDLE db, WORD key, LPCWSTR text) {
        CEPROPVAL props[2] = {};
        props[0].propid = kKey;
        props[0].val.uiVal = key;
        props[1].propid = kText;
        props[1].val.lpwstr = const_cast<LPWSTR>(text);
        return CeWriteRecordProps(db, 0, 2, props);
    }

    CEOID SetKey(HANDLE db, CEOID oid, WORD key) {
        CEPROPVAL prop = {};
        prop.propid = kKey;
        prop.val.uiVal = key;
        return CeWriteRecordProps(db, oid, 1, &prop);
    }

    // The texts of all records in the order the store returns them.
    std::wstring Texts(HANDLE db) {
        std::wstring all;
        for (DWORD i = 0;; ++i) {
            DWORD index;
            if (!CeSeekDatabase(db, CEDB_SEEK_BEGINNING, i, &index)) break;
            CEPROPID id = kText;
            WORD count = 1;
            LPBYTE buffer = nullptr;
            DWORD size = 0;
            if (CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, &id, &buffer, &size))
                all += reinterpret_cast<CEPROPVAL*>(buffer)->val.lpwstr;
            else
                all += L"?";
            LocalFree(buffer);
        }
        return all;
    }

    CEOID SetNumber(HANDLE db, CEOID oid, short number) {
        CEPROPVAL prop = {};
        prop.propid = kNumber;
        prop.val.iVal = number;
        return CeWriteRecordProps(db, oid, 1, &prop);
    }

    std::vector<BYTE> FileBytes(LPCWSTR file) {
        std::vector<BYTE> bytes;
        EXPECT_TRUE(ReadFileBytes(folder + file, &bytes));
        return bytes;
    }

    WORD RecordCount(CEOID db) {
        CEOIDINFO info = {};
        EXPECT_TRUE(CeOidGetInfoEx(&volume, db, &info));
        EXPECT_EQ(OBJTYPE_DATABASE, info.wObjType);
        return info.infDatabase.wNumRecords;
    }

    static int serial;
    std::wstring folder;
    CEGUID volume;
    std::vector<HANDLE> handles;
};

int ObjectStoreTest::serial = 0;

TEST_F(ObjectStoreTest, MissingDatabaseOrFolderIsFileNotFound) {
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(L"\\Nothing"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    SetObjectStoreFolder((folder + L"absent\\").c_str());
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(L"\\Nothing"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(ObjectStoreTest, CreateOpenAndDescribe) {
    CEOID created = Create(L"\\Things");
    ASSERT_NE(0u, created);
    CEOID opened = 0;
    ASSERT_NE(INVALID_HANDLE_VALUE, Open(L"\\Things", &opened));
    EXPECT_EQ(created, opened);

    CEOIDINFO info = {};
    ASSERT_TRUE(CeOidGetInfoEx(&volume, created, &info));
    EXPECT_EQ(OBJTYPE_DATABASE, info.wObjType);
    EXPECT_STREQ(L"\\Things", info.infDatabase.szDbaseName);
    EXPECT_EQ(0x1234u, info.infDatabase.dwDbaseType);
    EXPECT_EQ(0, info.infDatabase.wNumRecords);
    EXPECT_EQ(1, info.infDatabase.wNumSortOrder);
    EXPECT_EQ(kKey, info.infDatabase.rgSortSpecs[0].propid);

    // The file comes with the first change; a second database of the same name is refused,
    // before and after, and the first one stays.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"Things.cedb").c_str()));
    EXPECT_EQ(0u, Create(L"\\Things"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DUP_NAME), GetLastError());
    ASSERT_NE(0u, Add(handles.back(), 1, L"a"));
    std::vector<BYTE> before, after;
    ASSERT_TRUE(ReadFileBytes(folder + L"Things.cedb", &before));
    EXPECT_EQ(0u, Create(L"\\Things"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DUP_NAME), GetLastError());
    ASSERT_TRUE(ReadFileBytes(folder + L"Things.cedb", &after));
    EXPECT_EQ(before, after);
}

TEST_F(ObjectStoreTest, RecordsComeSortedAndSeeksEndWithError25) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID c = Add(db, 30, L"c");
    CEOID a = Add(db, 10, L"a");
    CEOID b = Add(db, 20, L"b");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(L"abc", Texts(db));

    DWORD index = 99;
    EXPECT_EQ(b, CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 1, &index));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(c, CeSeekDatabase(db, CEDB_SEEK_CEOID, c, &index));
    EXPECT_EQ(2u, index);
    EXPECT_EQ(0u, CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 3, &index));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SEEK), GetLastError());

    // Descending order is the other way round.
    Create(L"\\Down", CEDB_SORT_DESCENDING);
    HANDLE down = Open(L"\\Down");
    Add(down, 1, L"x");
    Add(down, 3, L"z");
    Add(down, 2, L"y");
    EXPECT_EQ(L"zyx", Texts(down));
}

TEST_F(ObjectStoreTest, ReadsAllPropertiesOrAListIntoAStoreBuffer) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    BYTE blobBytes[3] = {1, 2, 3};
    CEPROPVAL props[4] = {};
    props[0].propid = kKey;
    props[0].val.uiVal = 7;
    props[1].propid = kText;
    props[1].val.lpwstr = const_cast<LPWSTR>(L"hello");
    props[2].propid = kNumber;
    props[2].val.iVal = -5;
    props[3].propid = kBlob;
    props[3].val.blob.dwCount = 3;
    props[3].val.blob.lpb = blobBytes;
    CEOID oid = CeWriteRecordProps(db, 0, 4, props);
    ASSERT_NE(0u, oid);
    DWORD index;
    ASSERT_EQ(oid, CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 0, &index));

    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    ASSERT_EQ(oid, CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size));
    ASSERT_EQ(4, count);
    ASSERT_NE(nullptr, buffer);
    CEPROPVAL* read = reinterpret_cast<CEPROPVAL*>(buffer);
    EXPECT_EQ(kKey, read[0].propid);
    EXPECT_EQ(7, read[0].val.uiVal);
    EXPECT_STREQ(L"hello", read[1].val.lpwstr);
    EXPECT_EQ(-5, read[2].val.iVal);
    ASSERT_EQ(3u, read[3].val.blob.dwCount);
    EXPECT_EQ(0, memcmp(blobBytes, read[3].val.blob.lpb, 3));
    // Everything handed out lies inside the buffer.
    EXPECT_GE(reinterpret_cast<LPBYTE>(read[1].val.lpwstr), buffer);
    EXPECT_LE(reinterpret_cast<LPBYTE>(read[3].val.blob.lpb) + 3, buffer + size);

    // A list: in the order asked, a missing property marked; a small buffer grows.
    CEPROPID ids[2] = {kWord, kNumber};
    count = 2;
    LPBYTE small = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, 4));
    DWORD smallSize = 4;
    ASSERT_EQ(oid, CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, ids, &small, &smallSize));
    read = reinterpret_cast<CEPROPVAL*>(small);
    EXPECT_EQ(CEDB_PROPNOTFOUND, read[0].wFlags);
    EXPECT_EQ(kNumber, read[1].propid);
    EXPECT_EQ(-5, read[1].val.iVal);
    LocalFree(small);

    // Without leave to reallocate, a short buffer gives the size needed.
    BYTE stack[8];
    LPBYTE fixed = stack;
    DWORD fixedSize = sizeof stack;
    count = 0;
    EXPECT_EQ(0u, CeReadRecordProps(db, 0, &count, nullptr, &fixed, &fixedSize));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(size, fixedSize);

    // None of the properties asked for: no data.
    CEPROPID absent = kWord;
    count = 1;
    EXPECT_EQ(0u, CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, &absent, &buffer, &size));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_DATA), GetLastError());
    LocalFree(buffer);
}

TEST_F(ObjectStoreTest, WritesChangeOnlyTheGivenPropertiesAndLastAfterReopening) {
    CEOID dbOid = Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID first = Add(db, 1, L"one");
    CEOID second = Add(db, 2, L"two");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);

    CEPROPVAL change[2] = {};
    change[0].propid = kNumber;
    change[0].val.iVal = 42;
    change[1].propid = kText;
    change[1].wFlags = CEDB_PROPDELETE;
    EXPECT_EQ(second, CeWriteRecordProps(db, second, 2, change));
    Close(db);

    db = Open(L"\\Things");
    EXPECT_EQ(2, RecordCount(dbOid));
    DWORD index;
    ASSERT_EQ(second, CeSeekDatabase(db, CEDB_SEEK_CEOID, second, &index));
    EXPECT_EQ(1u, index);
    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    ASSERT_EQ(second, CeReadRecordProps(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size));
    ASSERT_EQ(2, count);  // key and number; the text is gone
    CEPROPVAL* read = reinterpret_cast<CEPROPVAL*>(buffer);
    EXPECT_EQ(kKey, read[0].propid);
    EXPECT_EQ(2, read[0].val.uiVal);
    EXPECT_EQ(kNumber, read[1].propid);
    EXPECT_EQ(42, read[1].val.iVal);
    LocalFree(buffer);
    EXPECT_EQ(L"one?", Texts(db));

    // A second handle sees the same records.
    HANDLE other = Open(L"\\Things");
    EXPECT_NE(0u, Add(other, 0, L"zero"));
    EXPECT_EQ(L"zeroone?", Texts(db));
}

TEST_F(ObjectStoreTest, DeleteRemovesOneRecord) {
    CEOID dbOid = Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    Add(db, 2, L"b");
    ASSERT_TRUE(CeDeleteRecord(db, a));
    EXPECT_EQ(1, RecordCount(dbOid));
    EXPECT_EQ(L"b", Texts(db));
    DWORD index;
    EXPECT_EQ(0u, CeSeekDatabase(db, CEDB_SEEK_CEOID, a, &index));
    EXPECT_FALSE(CeDeleteRecord(db, a));
}

TEST_F(ObjectStoreTest, OrderOfEqualKeys) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    Add(db, 1, L"b");  // a new record goes after its equals
    EXPECT_EQ(L"ab", Texts(db));

    CEOID c = Add(db, 2, L"c");
    EXPECT_EQ(c, SetKey(db, c, 1));  // the key alone: before its equals
    EXPECT_EQ(L"cab", Texts(db));

    CEPROPVAL edit[2] = {};
    edit[0].propid = kNumber;
    edit[0].val.iVal = 5;
    edit[1].propid = kKey;
    edit[1].val.uiVal = 0;
    EXPECT_EQ(c, CeWriteRecordProps(db, c, 2, edit));
    edit[1].val.uiVal = 1;
    EXPECT_EQ(c, CeWriteRecordProps(db, c, 2, edit));  // several at once: after its equals
    EXPECT_EQ(L"abc", Texts(db));

    EXPECT_EQ(a, SetKey(db, a, 1));  // an unchanged key keeps the place
    EXPECT_EQ(L"abc", Texts(db));
}

TEST_F(ObjectStoreTest, FailedWriteLeavesStoreAsItWas) {
    SetObjectStoreJournalSize(0);  // every change rewrites the file
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    std::vector<BYTE> before, after;
    ASSERT_TRUE(ReadFileBytes(folder + L"Things.cedb", &before));

    // A folder where the new file would be written makes every write fail.
    ASSERT_TRUE(CreateDirectoryW((folder + L"Things.cedb.new").c_str(), nullptr));
    EXPECT_EQ(0u, SetKey(db, a, 5));
    EXPECT_NE(0u, GetLastError());
    EXPECT_EQ(0u, Add(db, 0, L"z"));
    EXPECT_FALSE(CeDeleteRecord(db, a));
    EXPECT_EQ(L"a", Texts(db));
    ASSERT_TRUE(ReadFileBytes(folder + L"Things.cedb", &after));
    EXPECT_EQ(before, after);

    RemoveDirectoryW((folder + L"Things.cedb.new").c_str());
    EXPECT_NE(0u, Add(db, 0, L"z"));
    EXPECT_EQ(L"za", Texts(db));
}

TEST_F(ObjectStoreTest, DefaultFolderIsTallomatInTheLocalApplicationData) {
    SetObjectStoreFolder(nullptr);
    WCHAR local[MAX_PATH];
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local));
    WCHAR current[MAX_PATH];
    ASSERT_TRUE(GetObjectStoreFolder(current, MAX_PATH));
    EXPECT_EQ(std::wstring(local) + L"\\Tallomat\\", current);
    EXPECT_FALSE(GetObjectStoreFolder(current, 5));
}

TEST_F(ObjectStoreTest, BadHandlesAndNamesAreRefused) {
    DWORD index;
    EXPECT_EQ(0u, CeSeekDatabase(INVALID_HANDLE_VALUE, CEDB_SEEK_BEGINNING, 0, &index));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(L"\\a:b"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(0u, Create(L"\\..\\x"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// Offsets of the journal entries in a database file: the base image's length is at byte 12,
// the journal starts at the next multiple of 8, and each entry begins with its length.
std::vector<size_t> EntryOffsets(const std::vector<BYTE>& file) {
    std::vector<size_t> offsets;
    DWORD baseLength;
    memcpy(&baseLength, &file[12], 4);
    for (size_t at = (baseLength + 7) & ~7u; at + 4 <= file.size();) {
        DWORD length;
        memcpy(&length, &file[at], 4);
        if (length == 0) break;
        offsets.push_back(at);
        at += length;
    }
    return offsets;
}

DWORD EntryLength(const std::vector<BYTE>& file, size_t at) {
    DWORD length;
    memcpy(&length, &file[at], 4);
    return length;
}

// Every change, kept as a journal entry or written into a new file when the journal is full or
// the change is too large for an entry, reads back the same after the file is loaded anew.
TEST_F(ObjectStoreTest, ReopeningGivesTheRecordsAsTheyWere) {
    const DWORD sizes[] = {0, 96, 512, kDefaultJournalSize};
    for (DWORD size : sizes) {
        SCOPED_TRACE("journal size " + std::to_string(size));
        Restart();
        SetObjectStoreJournalSize(size);
        ASSERT_NE(0u, Create(L"\\Things"));
        HANDLE db = Open(L"\\Things");
        CEOID a = 0, b = 0, c = 0;
        const std::wstring longText(600, L'x');
        BYTE blob[3000] = {1, 2, 3};
        auto write = [&](CEOID oid, std::vector<CEPROPVAL> props) {
            return CeWriteRecordProps(db, oid, static_cast<WORD>(props.size()), props.data()) ==
                   oid;
        };
        CEPROPVAL number = {}, key = {}, removeText = {}, text = {}, blobValue = {};
        number.propid = kNumber;
        number.val.iVal = -7;
        key.propid = kKey;
        removeText.propid = kText;
        removeText.wFlags = CEDB_PROPDELETE;
        text.propid = kText;
        text.val.lpwstr = const_cast<LPWSTR>(longText.c_str());
        blobValue.propid = kBlob;
        blobValue.val.blob.dwCount = sizeof blob;
        blobValue.val.blob.lpb = blob;
        const std::function<bool()> steps[] = {
            [&] { return (a = Add(db, 1, L"a")) != 0; },
            [&] { return (b = Add(db, 1, L"b")) != 0; },  // after its equal
            [&] { return (c = Add(db, 2, L"c")) != 0; },
            [&] { return SetKey(db, c, 1) == c; },  // the key alone: before its equals
            [&] { return SetNumber(db, a, -7) == a; },
            [&] {
                return write(b, {number, key});
            },  // several at once, a new key
            [&] { return write(a, {removeText}); },
            [&] { return write(c, {text}); },
            [&] { return write(b, {blobValue}); },  // too large for an entry
            [&] { return CeDeleteRecord(db, a) != 0; },
            [&] { return Add(db, 0, L"d") != 0; },
            [&] { return SetKey(db, b, 5) == b; },
        };
        for (size_t i = 0; i < std::size(steps); ++i) {
            ASSERT_TRUE(steps[i]()) << "step " << i << ", error " << GetLastError();
            std::string before = DumpRecords(db);
            HANDLE again = Open(L"\\Things");  // loads the file anew
            ASSERT_NE(INVALID_HANDLE_VALUE, again) << "step " << i;
            EXPECT_EQ(before, DumpRecords(again)) << "step " << i;
            Close(again);
        }
        EXPECT_EQ(L"d" + longText + L"b", Texts(db));
    }
}

// A power cut or a write whose call never returned leaves a last entry with some of its
// 512-byte sectors unwritten, still zeros: it is dropped, and the next change writes a new file.
// Anything else that does not check out, a flipped bit in a whole entry too, is damage: the open
// fails with an error other than 2 and leaves the file as it was.
TEST_F(ObjectStoreTest, TornLastEntryIsDroppedAndAnythingElseIsDamage) {
    using Bytes = std::vector<BYTE>;
    using Offsets = std::vector<size_t>;
    const size_t kSector = 512;
    auto end = [](const Bytes& b, const Offsets& at) { return at[5] + EntryLength(b, at[5]); };
    // The k-th of the sectors that the last entry covers (the last one if there are fewer), as
    // zeros: never written.
    auto unwritten = [&](Bytes* b, const Offsets& at, size_t k) {
        std::vector<size_t> starts;
        for (size_t from = at[5]; from < end(*b, at); from = (from / kSector + 1) * kSector)
            starts.push_back(from);
        size_t from = starts[std::min(k, starts.size() - 1)];
        size_t to = std::min(end(*b, at), (from / kSector + 1) * kSector);
        std::fill(b->begin() + from, b->begin() + to, 0);
    };
    auto nextSector = [&](const Bytes& b, const Offsets& at) {
        return (end(b, at) / kSector + 1) * kSector;
    };
    struct Case {
        const char* what;
        int kept;  // entries whose changes the store holds after opening; -1: damage
        std::function<void(Bytes*, const Offsets&)> apply;
    };
    const Case cases[] = {
        {"nothing missing", 6, [](Bytes*, const Offsets&) {}},
        {"last entry's first sector not written", 5,
         [&](Bytes* b, const Offsets& at) { unwritten(b, at, 0); }},
        {"last entry's second sector not written", 5,
         [&](Bytes* b, const Offsets& at) { unwritten(b, at, 1); }},
        {"last entry's last sector not written", 5,
         [&](Bytes* b, const Offsets& at) { unwritten(b, at, 9); }},
        {"last entry with a bit flipped", -1,
         [](Bytes* b, const Offsets& at) { (*b)[at[5] + 40] ^= 0x10; }},
        {"last entry with a bit flipped in its last sector", -1,
         [&](Bytes* b, const Offsets& at) { (*b)[end(*b, at) - 12] ^= 0x01; }},
        {"a sector of a next entry whose first sector was not written", 6,
         [&](Bytes* b, const Offsets& at) { (*b)[nextSector(*b, at) + 9] = 1; }},
        {"a byte beside the zero length of a next entry", -1,
         [&](Bytes* b, const Offsets& at) { (*b)[end(*b, at) + 5] = 1; }},
        {"middle entry with a byte changed", -1,
         [](Bytes* b, const Offsets& at) { (*b)[at[2] + 20] ^= 0x01; }},
        {"middle entry without its length", -1,
         [&](Bytes* b, const Offsets& at) {
             std::fill(b->begin() + at[2], b->begin() + at[2] + 4, 0);
         }},
        {"last entry's length not a multiple of 8", -1,
         [](Bytes* b, const Offsets& at) { ++(*b)[at[5]]; }},
        {"last entry longer than any entry", -1,
         [](Bytes* b, const Offsets& at) { (*b)[at[5] + 1] = 0x10; }},
        {"an entry made for another base, with the next sequence number", -1,
         [&](Bytes* b, const Offsets& at) {
             DatabaseImage image;
             JournalState journal;
             ASSERT_TRUE(ParseDatabase(b->data(), b->size(), &image, &journal));
             journal.baseCrc ^= 1;
             JournalEntry entry;
             entry.kind = JournalEntry::kDelete;
             entry.oid = image.records[0].oid;
             entry.lastModified = {1, 1};
             Bytes bytes = EncodeJournalEntry(entry, journal);
             std::copy(bytes.begin(), bytes.end(), b->begin() + end(*b, at));
         }},
        {"two entries swapped", -1,
         [](Bytes* b, const Offsets& at) {
             std::swap_ranges(b->begin() + at[3], b->begin() + at[4], b->begin() + at[4]);
         }},
        {"a byte beyond the reach of an entry", -1,
         [&](Bytes* b, const Offsets& at) { (*b)[end(*b, at) + 2048 + 16] = 1; }},
        {"base image with a byte changed", -1, [](Bytes* b, const Offsets&) { (*b)[30] ^= 1; }},
        {"one byte shorter", -1, [](Bytes* b, const Offsets&) { b->pop_back(); }},
        {"one byte longer", -1, [](Bytes* b, const Offsets&) { b->push_back(0); }},
    };
    const std::wstring text(700, L't');  // a last entry over four sectors
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_NE(0u, Create(L"\\Things"));
        HANDLE db = Open(L"\\Things");
        ASSERT_NE(0u, Add(db, 100, L"first"));  // writes the file; the entries follow
        std::vector<std::string> states = {DumpRecords(db)};
        CEOID ids[3];
        for (int i = 0; i < 3; ++i) {
            ids[i] = Add(db, static_cast<WORD>(i), L"r");
            states.push_back(DumpRecords(db));
        }
        for (int i = 0; i < 2; ++i) {
            SetNumber(db, ids[i], static_cast<short>(10 + i));  // two entries alike
            states.push_back(DumpRecords(db));
        }
        Add(db, 9, text.c_str());
        states.push_back(DumpRecords(db));

        Bytes bytes = FileBytes(L"Things.cedb");
        Offsets at = EntryOffsets(bytes);
        ASSERT_EQ(6u, at.size());
        ASSERT_EQ(EntryLength(bytes, at[3]), EntryLength(bytes, at[4]));
        c.apply(&bytes, at);
        ASSERT_TRUE(WriteFileBytes(folder + L"Things.cedb", bytes));

        HANDLE opened = Open(L"\\Things");
        DWORD error = GetLastError();
        EXPECT_EQ(bytes, FileBytes(L"Things.cedb"));
        if (c.kept < 0) {
            EXPECT_EQ(INVALID_HANDLE_VALUE, opened);
            EXPECT_NE(0u, error);
            EXPECT_NE(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
            continue;
        }
        ASSERT_NE(INVALID_HANDLE_VALUE, opened);
        EXPECT_EQ(states[c.kept], DumpRecords(opened));
        // The next change must not meet what the torn entry left behind.
        ASSERT_EQ(ids[0], SetNumber(opened, ids[0], 99));
        std::string after = DumpRecords(opened);
        HANDLE again = Open(L"\\Things");
        ASSERT_NE(INVALID_HANDLE_VALUE, again);
        EXPECT_EQ(after, DumpRecords(again));
    }
}

// A change whose entry would hold a sector of nothing but zeros rewrites the file instead: such
// an entry, damaged, could not be told from a cut one. A flipped bit in the last byte written
// is damage either way.
TEST_F(ObjectStoreTest, AChangeWithASectorOfZerosIsNeverAnEntrySoItsDamageIsNeverTakenForACut) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    ASSERT_NE(0u, a);
    std::vector<BYTE> zeros(1100, 0);
    CEPROPVAL blob = {};
    blob.propid = kBlob;
    blob.val.blob.dwCount = static_cast<DWORD>(zeros.size());
    blob.val.blob.lpb = zeros.data();
    ASSERT_EQ(a, CeWriteRecordProps(db, a, 1, &blob));
    Close(db);

    std::vector<BYTE> bytes = FileBytes(L"Things.cedb");
    size_t last = bytes.size();
    while (last > 0 && bytes[last - 1] == 0) --last;
    ASSERT_GT(last, 0u);
    bytes[last - 1] ^= 0x01;
    ASSERT_TRUE(WriteFileBytes(folder + L"Things.cedb", bytes));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(L"\\Things"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_CORRUPT), GetLastError());
    EXPECT_EQ(bytes, FileBytes(L"Things.cedb"));
}

// Bytes that another writer or damage put into the journal's room are never written over: the
// change fails, also by a rewrite, the file stays as it was, and the next open refuses it.
TEST_F(ObjectStoreTest, AnEntryNeverCoversBytesThatAreNotZero) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    ASSERT_EQ(a, SetNumber(db, a, 5));
    std::vector<BYTE> bytes = FileBytes(L"Things.cedb");
    std::vector<size_t> at = EntryOffsets(bytes);
    ASSERT_EQ(1u, at.size());
    bytes[at[0] + EntryLength(bytes, at[0]) + 8] = 0x5A;
    ASSERT_TRUE(WriteFileBytes(folder + L"Things.cedb", bytes));

    EXPECT_EQ(0u, SetNumber(db, a, 6));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_CORRUPT), GetLastError());
    EXPECT_EQ(0u, Add(db, 2, std::wstring(2000, L'x').c_str()));  // too large for an entry
    EXPECT_EQ(bytes, FileBytes(L"Things.cedb"));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(L"\\Things"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_CORRUPT), GetLastError());
}

// A file put in the database's place after it was read is not the file loaded: a change is not
// added to it as an entry, which would carry the loaded file's base and sequence, but rewrites it.
TEST_F(ObjectStoreTest, AFileReplacedAfterTheOpenIsRewrittenNotAddedTo) {
    Create(L"\\Things");
    HANDLE db = Open(L"\\Things");
    CEOID a = Add(db, 1, L"a");
    ASSERT_NE(0u, a);
    Close(db);
    db = Open(L"\\Things");  // reads the file, which nothing holds open now
    ASSERT_NE(INVALID_HANDLE_VALUE, db);

    // Another valid file of the same layout and sequence, with an empty journal, moved in.
    std::vector<BYTE> bytes = FileBytes(L"Things.cedb");
    DatabaseImage image;
    JournalState journal;
    ASSERT_TRUE(ParseDatabase(bytes.data(), bytes.size(), &image, &journal));
    image.lastModified.dwLowDateTime ^= 1;
    const std::wstring other = folder + L"Other.cedb";
    ASSERT_TRUE(WriteFileBytes(
        other, SerializeDatabase(image, journal.sequence, journal.capacity, &journal)));
    ASSERT_TRUE(
        MoveFileExW(other.c_str(), (folder + L"Things.cedb").c_str(), MOVEFILE_REPLACE_EXISTING));

    ASSERT_EQ(a, SetNumber(db, a, 7));
    const std::string memory = DumpRecords(db);
    Close(db);
    HANDLE again = Open(L"\\Things");
    ASSERT_NE(INVALID_HANDLE_VALUE, again) << "error " << GetLastError();
    EXPECT_EQ(memory, DumpRecords(again));
}

}  // namespace
