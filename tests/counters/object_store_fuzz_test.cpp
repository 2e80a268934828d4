// Mutated, truncated and spliced database files through the store's loader: each is refused as
// damaged or opens with the records of a state that the store once wrote, never a mix; no read
// outside the input (it lies against an inaccessible page), no write into it, and no write
// outside the buffers that records are read into (canaries around them). Some go through the
// files, where the verdict must be the same and a file is never changed by opening it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pocketpc/object_store.h"
#include "pocketpc/object_store_file.h"
#include "store_test_support.h"
#include "support/fuzz_support.h"
#include "version1_store.h"

namespace {

using Bytes = std::vector<BYTE>;

const CEPROPID kKey = 0x00010012;  // CEVT_UI2, the sort property
const CEPROPID kText = 0x0001001F;
const CEPROPID kNumber = 0x00010002;  // CEVT_I2
const CEPROPID kLong = 0x00020003;  // CEVT_I4
const CEPROPID kWord = 0x00010013;  // CEVT_UI4
const CEPROPID kReal = 0x00010005;  // CEVT_R8
const CEPROPID kTime = 0x00010040;  // CEVT_FILETIME
const CEPROPID kBlob = 0x00010041;
// Every 100th case, starting with case 0, also goes through the store's file path, which is slower
// since it writes the file and opens it through the store.
const size_t kThroughFileEvery = 100;

// An unset, non-numeric or non-positive value gives 100000 cases.
size_t Iterations() {
    const char* text = getenv("TALLOMAT_FUZZ_ITERATIONS");
    long value = text != nullptr ? strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<size_t>(value) : 100000;
}

// Each parsed image is serialized with the same fixed arguments, giving one byte form for
// comparing record sets; the journal state it produces is dropped.
Bytes Canonical(const DatabaseImage& image) {
    JournalState unused;
    return SerializeDatabase(image, 0, 0, &unused);
}

// The store files written along one run of changes, one after each change.
class History {
public:
    // Sets the store's folder and journal size for the whole process; the destructor puts both
    // back.
    History(const std::wstring& folder, DWORD journalSize) : path(folder + L"Fuzz.cedb") {
        CreateDirectoryW(folder.c_str(), nullptr);
        SetObjectStoreFolder(folder.c_str());
        SetObjectStoreJournalSize(journalSize);
        CEGUID volume;
        CREATE_SYSTEMGUID(&volume);
        CEDBASEINFO info = {};
        info.dwFlags = CEDB_VALIDCREATE;
        wcscpy(info.szDbaseName, L"\\Fuzz");
        info.wNumSortOrder = 1;
        info.rgSortSpecs[0].propid = kKey;
        EXPECT_NE(0u, CeCreateDatabaseEx(&volume, &info));  // its file comes with a change
        CEOID oid = 0;
        WCHAR name[] = L"\\Fuzz";
        // Opened by name with oid 0; later writes go through this handle.
        db = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, db);
    }
    // The handle is closed before the folder is reset.
    ~History() {
        CloseHandle(db);
        SetObjectStoreJournalSize(kDefaultJournalSize);
        SetObjectStoreFolder(nullptr);
    }

    // A record holding a value of every type.
    CEOID Add(WORD key, LPCWSTR text) {
        // Static, so the pointer handed to the store stays valid after Add returns.
        static BYTE blob[5] = {9, 8, 7, 6, 5};
        CEPROPVAL p[8] = {};
        p[0].propid = kKey;
        p[0].val.uiVal = key;
        p[1].propid = kText;
        p[1].val.lpwstr = const_cast<LPWSTR>(text);
        p[2].propid = kNumber;
        p[2].val.iVal = -3;
        p[3].propid = kLong;
        p[3].val.lVal = -70000;
        p[4].propid = kWord;
        p[4].val.ulVal = 0x501;
        p[5].propid = kReal;
        p[5].val.dblVal = 2.5;
        p[6].propid = kTime;
        p[6].val.filetime.dwLowDateTime = 77;
        p[7].propid = kBlob;
        p[7].val.blob.dwCount = sizeof blob;
        p[7].val.blob.lpb = blob;
        // Oid 0 makes the write add a new record, whose oid Done passes back.
        return Done(CeWriteRecordProps(db, 0, 8, p));
    }
    // With CEDB_PROPDELETE in flags the property is removed and value is not used.
    CEOID Set(CEOID oid, CEPROPID id, CEVALUNION value, WORD flags = 0) {
        CEPROPVAL p = {};
        p.propid = id;
        p.val = value;
        p.wFlags = flags;
        return Done(CeWriteRecordProps(db, oid, 1, &p));
    }
    void Delete(CEOID oid) { Done(CeDeleteRecord(db, oid)); }

    std::vector<Bytes> files;

private:
    // A zero or FALSE result is reported as a test failure, but a snapshot is taken either way, so
    // files holds one entry for each change.
    template <typename T>
    T Done(T result) {
        EXPECT_TRUE(result);
        Snapshot();
        return result;
    }
    // Copies the whole store file as it stands after the change.
    void Snapshot() {
        Bytes bytes;
        EXPECT_TRUE(ReadFileBytes(path, &bytes));
        files.push_back(bytes);
    }

    std::wstring path;
    HANDLE db = INVALID_HANDLE_VALUE;
};

// Makes 21 changes, and so 21 snapshots: three adds, twelve value sets, a key change, a rename, a
// property delete, a record delete, an add and a set.
void RunChanges(History* h) {
    CEOID a = h->Add(1, L"alpha");
    CEOID b = h->Add(2, L"beta");
    CEOID c = h->Add(3, L"a somewhat longer text of the third record");
    CEVALUNION v = {};
    // Odd i writes to a, even i to b, with values from -5000 up to 6000 in steps of 1000.
    for (int i = 0; i < 12; ++i) {
        v.iVal = static_cast<short>(i * 1000 - 5000);
        h->Set(i % 2 ? a : b, kNumber, v);
    }
    v.uiVal = 0;
    // Key 0 puts c before a and b in the sort order.
    h->Set(c, kKey, v);
    v.lpwstr = const_cast<LPWSTR>(L"renamed");
    h->Set(a, kText, v);
    h->Set(b, kBlob, CEVALUNION{}, CEDB_PROPDELETE);
    h->Delete(a);
    // d reuses key 1, which the deleted a had.
    CEOID d = h->Add(1, L"delta");
    v.ulVal = 0x7FF;
    h->Set(d, kWord, v);
}

Bytes Mutate(Random& random, const std::vector<const Bytes*>& seeds, Bytes bytes, size_t limit,
             std::string* how) {
    // With a 70 percent chance one edit, otherwise one to four.
    for (size_t edits = 1 + random.Below(random.Chance(70) ? 1 : 4); edits > 0; --edits) {
        size_t at = random.Below(bytes.size() + 1);
        switch (random.Below(8)) {
        case 0:  // one bit or byte anywhere
        case 1:
            if (!bytes.empty()) {
                at = random.Below(bytes.size());
                // The XOR value is a single bit or a byte from 1 to 255, never 0, so the chosen
                // byte always changes.
                bytes[at] ^= random.Chance(50) ? 1 << random.Below(8) : random.Below(255) + 1;
                *how += " change@" + std::to_string(at);
            }
            break;
        case 2: {  // zeros over a run, as a write that never reached the disk
            // Clipped to the end, so at equal to the size zeroes nothing.
            size_t length = std::min(bytes.size() - at, 1 + random.Below(300));
            std::fill(bytes.begin() + at, bytes.begin() + at + length, 0);
            *how += " zero@" + std::to_string(at) + "+" + std::to_string(length);
            break;
        }
        case 3:  // cut
            // at can equal the size, in which case nothing is cut.
            bytes.resize(at);
            *how += " cut@" + std::to_string(at);
            break;
        case 4: {  // this file's start, another file's rest
            const Bytes& other = *seeds[random.Below(seeds.size())];
            // Half the time the other file continues at the same offset, as a file whose later
            // part was written from another state would; an offset past the other's end is clipped
            // to it.
            size_t from = random.Chance(50) ? at : random.Below(other.size() + 1);
            if (from > other.size()) from = other.size();
            bytes.resize(at);
            bytes.insert(bytes.end(), other.begin() + from, other.end());
            *how += " splice@" + std::to_string(at) + "/" + std::to_string(from);
            break;
        }
        case 5: {  // a run copied from elsewhere in the file
            if (bytes.empty()) break;
            size_t from = random.Below(bytes.size());
            // Clipped so that both the source run and the place it goes to fit in the file.
            size_t length =
                std::min({bytes.size() - from, bytes.size() - at, 1 + random.Below(120)});
            std::copy(bytes.begin() + from, bytes.begin() + from + length, bytes.begin() + at);
            *how += " copy" + std::to_string(from) + "@" + std::to_string(at);
            break;
        }
        case 6:  // bytes inserted
            // One to sixteen copies of one random byte.
            bytes.insert(bytes.begin() + at, 1 + random.Below(16),
                         static_cast<BYTE>(random.Below(256)));
            *how += " insert@" + std::to_string(at);
            break;
        default:  // bytes removed
            if (at < bytes.size()) {
                // Removes one to sixteen bytes, clipped at the end.
                bytes.erase(bytes.begin() + at,
                            bytes.begin() + std::min(bytes.size(), at + 1 + random.Below(16)));
                *how += " erase@" + std::to_string(at);
            }
            break;
        }
    }
    // Capped at the guarded buffer's capacity so that Place can put the whole input against the
    // inaccessible page.
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

// Bytes filled with kCanaryByte on each side of a record buffer; any other value there after a
// read marks a write outside it.
constexpr size_t kCanary = 32;
constexpr BYTE kCanaryByte = 0xA5;

// Opens the file through the store and reads every record into a buffer of exactly the size
// that the store asks for, between canaries. Returns "" or what went wrong.
std::string ThroughFile(const std::wstring& folder, const Bytes& bytes, bool accepted) {
    // The store folder is the one set by the test, so this overwrites the file that
    // CeOpenDatabaseEx finds under the name Fuzz.
    const std::wstring path = folder + L"Fuzz.cedb";
    if (!WriteFileBytes(path, bytes)) return "file not written";
    CEGUID volume;
    CREATE_SYSTEMGUID(&volume);
    CEOID oid = 0;
    WCHAR name[] = L"\\Fuzz";
    HANDLE db = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
    // Read at once, before any later call can change the last error.
    DWORD error = GetLastError();
    std::string problem;
    // The open must agree with the loader's verdict; a refused file must also give an error other
    // than 0 or ERROR_FILE_NOT_FOUND, so that damage is not reported as a missing file.
    if ((db != INVALID_HANDLE_VALUE) != accepted)
        problem = accepted ? "refused by the open, error " + std::to_string(error)
                           : "opened, though the loader refused it";
    else if (!accepted && (error == 0 || error == ERROR_FILE_NOT_FOUND))
        problem = "refused with error " + std::to_string(error);
    // Records are visited by index from the start until a seek fails past the last one or a
    // problem is found.
    for (DWORD i = 0; db != INVALID_HANDLE_VALUE && problem.empty(); ++i) {
        DWORD index;
        if (!CeSeekDatabase(db, CEDB_SEEK_BEGINNING, i, &index)) break;
        WORD count = 0;
        LPBYTE none = nullptr;
        DWORD size = 0;
        // With no buffer and size 0 the read must fail with ERROR_INSUFFICIENT_BUFFER and report
        // the size needed.
        if (CeReadRecordProps(db, 0, &count, nullptr, &none, &size) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            problem = "no size asked for record " + std::to_string(i);
            break;
        }
        // Exactly the reported size, with kCanary canary bytes before it and after it.
        Bytes block(size + 2 * kCanary, kCanaryByte);
        LPBYTE buffer = block.data() + kCanary;
        count = 0;
        DWORD given = size;
        if (!CeReadRecordProps(db, 0, &count, nullptr, &buffer, &given)) {
            problem = "record " + std::to_string(i) + " not read";
            break;
        }
        for (size_t k = 0; k < kCanary; ++k)
            if (block[k] != kCanaryByte || block[kCanary + size + k] != kCanaryByte)
                problem = "write outside the record buffer";
        const CEPROPVAL* props = reinterpret_cast<const CEPROPVAL*>(buffer);
        for (WORD k = 0; k < count; ++k) {
            const BYTE* p = nullptr;
            size_t length = 0;
            if (TypeFromPropID(props[k].propid) == CEVT_LPWSTR) {
                p = reinterpret_cast<const BYTE*>(props[k].val.lpwstr);
                // A string pointing outside the buffer gets length 2 and fails the check below;
                // inside, the scan stops at the buffer's end. Example: size 100 and a string at
                // offset 90 allow five characters; with no terminator among them the length is 12
                // bytes, which ends past the buffer and is reported.
                length = 2;
                if (p >= buffer && p < buffer + size)
                    length = (wcsnlen(props[k].val.lpwstr, (buffer + size - p) / 2) + 1) * 2;
            } else if (TypeFromPropID(props[k].propid) == CEVT_BLOB) {
                p = props[k].val.blob.lpb;
                length = props[k].val.blob.dwCount;
            } else {
                continue;
            }
            if (p < buffer || p + length > buffer + size) problem = "value outside the buffer";
        }
    }
    if (db != INVALID_HANDLE_VALUE) CloseHandle(db);
    Bytes after;
    // Opening a file through the store must leave its bytes as written.
    if (!ReadFileBytes(path, &after) || after != bytes) problem = "the file was changed";
    return problem;
}

TEST(ObjectStoreFuzz, MutatedTruncatedAndSplicedFiles) {
    std::wstring folder = MakeTestFolder(L"storefuzz");
    std::vector<Bytes> seeds;
    // With a journal of 200 bytes the journal fills after a few changes, so that run's snapshots
    // include rewrites of the whole file as well as journal entries.
    const DWORD journalSizes[] = {kDefaultJournalSize, 200};
    for (DWORD journalSize : journalSizes) {
        // Each journal size gets its own subfolder, so the two runs start from empty stores.
        History history(folder + std::to_wstring(journalSize) + L"\\", journalSize);
        RunChanges(&history);
        seeds.insert(seeds.end(), history.files.begin(), history.files.end());
    }
    // From here on the store works in the base folder, where ThroughFile writes its files.
    SetObjectStoreFolder(folder.c_str());
    // A file in the earlier format joins the seeds; the parse below must accept it too.
    seeds.emplace_back(std::begin(kVersion1CounterStore), std::end(kVersion1CounterStore));

    // Every state that the store wrote: a file that opens must hold one of them.
    std::set<Bytes> states;
    std::vector<const Bytes*> seedList;
    for (const Bytes& seed : seeds) {
        DatabaseImage image;
        JournalState journal;
        ASSERT_TRUE(ParseDatabase(seed.data(), seed.size(), &image, &journal));
        states.insert(Canonical(image));
        seedList.push_back(&seed);
    }
    // Two runs of 21 snapshots and the earlier-format file give 43 seeds; more than 40 distinct
    // record sets shows that the changes really changed the stored state.
    ASSERT_GT(states.size(), 40u);

    // A fixed seed makes every run the same, so a reported case number and list of edits can be
    // repeated.
    Random random(0x5EED57041Eull);
    GuardedInput guarded;
    size_t iterations = Iterations(), opened = 0, torn = 0, throughFile = 0;
    std::string failure;
    for (size_t i = 0; i < iterations && failure.empty(); ++i) {
        const Bytes& seed = seeds[random.Below(seeds.size())];
        std::string how;
        Bytes input = Mutate(random, seedList, seed, guarded.Capacity(), &how);
        const BYTE* placed = guarded.Place(input.data(), input.size());
        DatabaseImage image;
        JournalState journal;
        bool accepted = ParseDatabase(placed, input.size(), &image, &journal);
        std::string problem;
        // The input's bytes are compared with the copy the loader got; a change means the loader
        // wrote into its input.
        if (!input.empty() && memcmp(placed, input.data(), input.size()) != 0)
            problem = "the loader wrote into its input";
        else if (accepted) {
            ++opened;
            if (journal.torn) ++torn;
            // A mix of two states gives a record set outside states. The journal must fit: used
            // within capacity, and when there is one it must end exactly at the file's end, so a
            // 4096-byte file with capacity 200 must have its journal start at 3896.
            if (states.count(Canonical(image)) == 0)
                problem = "opened with records the store never wrote";
            else if (journal.used > journal.capacity ||
                     (journal.capacity > 0 && journal.start + journal.capacity != input.size()))
                problem = "journal outside the file";
        }
        // Only a case with no problem yet goes through the file, so a failure is reported once.
        if (problem.empty() && i % kThroughFileEvery == 0) {
            ++throughFile;
            problem = ThroughFile(folder, input, accepted);
        }
        // The first failure ends the loop; the message gives the case, the seed's size and the
        // edits made.
        if (!problem.empty())
            failure = problem + " (case " + std::to_string(i) + ", seed of " +
                      std::to_string(seed.size()) + " bytes," + how + ")";
    }
    // Comparing with the empty string prints the whole failure message when there is one.
    EXPECT_EQ("", failure);
    printf(
        "%zu files (%zu through the store's files): %zu opened, %zu of them with a torn "
        "last entry dropped\n",
        iterations, throughFile, opened, torn);
    // The mutations must reach both verdicts, and torn entries, or the run proves little.
    EXPECT_GT(opened, iterations / 20);
    // With 100000 cases: more than 5000 must open, more than 50000 must be refused and more than
    // 500 must have a torn entry dropped.
    EXPECT_GT(iterations - opened, iterations / 2);
    EXPECT_GT(torn, iterations / 200);

    // Puts the store's folder back before the test folder is removed.
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
}

}  // namespace
