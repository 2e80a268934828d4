// Power cuts at every step of a database's life. A run that creates a database in a new folder,
// adds, edits and deletes records and fills its journal several times goes through a disk in
// memory that records, at each call that changes it, what a power cut could leave. Each such image
// is opened anew and must hold the state of the last change that returned or that of the change
// under way: never an older one, never a mix, never a refusal. Then each call of the run is made
// to fail in turn: the change is not acknowledged, memory keeps its state, and the next change
// rewrites the file.
//
// make test checks a sample of the images; TALLOMAT_CRASH_SWEEP=1 (make crash-sweep) all
// subsets of up to 12 unflushed sectors and 256 random ones beyond.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "memory_disk.h"
#include "pocketpc/object_store.h"
#include "pocketpc/object_store_file.h"
#include "store_test_support.h"

namespace {

const CEPROPID kKey = 0x00010012;  // CEVT_UI2, the sort property
const CEPROPID kText = 0x0001001F;  // CEVT_LPWSTR
const CEPROPID kNumber = 0x00010002;  // CEVT_I2
const WCHAR kName[] = L"\\Crash";
const char kNoDatabase[] = "no database";

// Puts a disk in for a scope; declared after the disk, it lets go of the disk first.
class DiskInUse {
public:
    explicit DiskInUse(StoreDisk* disk) { SetStoreDisk(disk); }
    ~DiskInUse() { SetStoreDisk(nullptr); }
    DiskInUse(const DiskInUse&) = delete;
    DiskInUse& operator=(const DiskInUse&) = delete;
};

// The records of a file, parsed without the store's open.
std::string FileState(const std::vector<BYTE>* bytes) {
    if (!bytes) return kNoDatabase;
    DatabaseImage image;
    JournalState journal;
    if (!ParseDatabase(bytes->data(), bytes->size(), &image, &journal)) return "damaged";
    std::string all;
    for (const StoredRecord& r : image.records) {
        all += "#" + std::to_string(r.oid);
        for (const StoredProperty& p : r.properties)
            all += " " + std::to_string(p.id) + "=" + Hex(p.data.data(), p.data.size());
        all += "\n";
    }
    return all;
}

// The run: each step one change of the database through `db`.
struct StoreRun {
    HANDLE db = INVALID_HANDLE_VALUE;
    CEOID ids[4] = {};

    CEOID Write(CEOID oid, std::vector<CEPROPVAL> props) {
        return CeWriteRecordProps(db, oid, static_cast<WORD>(props.size()), props.data());
    }
    static CEPROPVAL Key(WORD key) {
        CEPROPVAL p = {};
        p.propid = kKey;
        p.val.uiVal = key;
        return p;
    }
    static CEPROPVAL Text(LPCWSTR text) {
        CEPROPVAL p = {};
        p.propid = kText;
        p.val.lpwstr = const_cast<LPWSTR>(text);
        return p;
    }
    static CEPROPVAL Number(short n) {
        CEPROPVAL p = {};
        p.propid = kNumber;
        p.val.iVal = n;
        return p;
    }

    std::vector<std::function<bool()>> Steps() {
        static const std::wstring longText(500, L'L');  // too large for the first journal
        static const std::wstring longerText(985, L'M');  // an entry over five sectors
        std::vector<std::function<bool()>> steps = {
            [this] {
                return (ids[0] = Write(0, {Key(1), Text(L"first")})) != 0;
            },
            [this] {
                return (ids[1] = Write(0, {Key(2), Text(longText.c_str())})) != 0;
            },
            [this] {
                return (ids[2] = Write(0, {Key(3), Text(L"third"), Number(0)})) != 0;
            },
        };
        for (int i = 0; i < 14; ++i)
            steps.push_back([this, i] { return Write(ids[i % 3], {Number(short(i - 7))}) != 0; });
        steps.push_back([this] { return Write(ids[2], {Key(0)}) != 0; });
        steps.push_back([this] { return CeDeleteRecord(db, ids[0]) != FALSE; });
        steps.push_back([this] { return Write(ids[1], {Text(L"short again")}) != 0; });
        steps.push_back([this] {
            return (ids[3] = Write(0, {Key(5), Text(longText.c_str())})) != 0;
        });
        for (int i = 0; i < 6; ++i)
            steps.push_back(
                [this, i] { return Write(ids[1 + i % 3], {Number(short(100 + i))}) != 0; });
        // The next rewrite makes a journal that takes the longest entry.
        steps.push_back([this] {
            SetObjectStoreJournalSize(4096);
            return Write(ids[1], {Text(longerText.c_str())}) != 0;
        });
        steps.push_back([this] { return Write(ids[3], {Text(longerText.c_str())}) != 0; });
        steps.push_back([this] { return Write(ids[2], {Number(7)}) != 0; });
        return steps;
    }
};

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTestFolder(L"crash");
        path = folder + L"Crash.cedb";
        SetObjectStoreFolder(folder.c_str());
        CREATE_SYSTEMGUID(&volume);
    }
    void TearDown() override {
        SetStoreDisk(nullptr);
        SetObjectStoreJournalSize(kDefaultJournalSize);
        SetObjectStoreFolder(nullptr);
        RemoveFolder(folder);
    }

    HANDLE Create() {
        SetObjectStoreJournalSize(512);  // a few entries, then a rewrite
        CEDBASEINFO info = {};
        info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS;
        wcscpy(info.szDbaseName, kName);
        info.wNumSortOrder = 1;
        info.rgSortSpecs[0].propid = kKey;
        EXPECT_NE(0u, CeCreateDatabaseEx(&volume, &info));
        return Open();
    }
    HANDLE Open() {
        CEOID oid = 0;
        WCHAR name[CEDB_MAXDBASENAMELEN];
        wcscpy(name, kName);
        return CeOpenDatabaseEx(&volume, &oid, name, 0, 0, nullptr);
    }

    std::wstring folder, path;
    CEGUID volume;
};

TEST_F(CrashTest, EveryPowerCutLeavesTheLastAcknowledgedOrTheChangeUnderWay) {
    const bool sweep = getenv("TALLOMAT_CRASH_SWEEP") != nullptr;
    const int allUpTo = sweep ? 12 : 4;
    const int samples = sweep ? 256 : 6;

    // The run, with what a power cut could leave after each call.
    struct Moment {
        size_t step;
        const char* call;
        MemoryDisk::State state;
    };
    std::vector<Moment> moments;
    std::vector<std::string> states = {kNoDatabase};  // before step 0, then after each step
    // The store's folder is made by the run, as at a first start. The lock's file is a real one
    // beside the database's place, whichever disk holds the database.
    const std::wstring store = folder + L"Store\\";
    ASSERT_TRUE(CreateDirectoryW(store.c_str(), nullptr));
    SetObjectStoreFolder(store.c_str());
    path = store + L"Crash.cedb";
    {
        MemoryDisk disk = MemoryDisk::WithoutFolders();
        DiskInUse inUse(&disk);
        StoreRun run;
        run.db = Create();
        ASSERT_NE(INVALID_HANDLE_VALUE, run.db);
        size_t step = 0;
        disk.afterChange = [&](const char* call) { moments.push_back({step, call, disk.Now()}); };
        std::vector<std::function<bool()>> steps = run.Steps();
        for (; step < steps.size(); ++step) {
            ASSERT_TRUE(steps[step]()) << "step " << step << ", error " << GetLastError();
            states.push_back(DumpRecords(run.db));
        }
        disk.afterChange = nullptr;
        ASSERT_GE(disk.moves, 4) << "the run must rewrite the file several times";
        CloseHandle(run.db);
    }

    const auto start = std::chrono::steady_clock::now();
    std::mt19937 random(20261215);
    size_t images = 0, torn = 0;
    int failures = 0;
    for (const Moment& m : moments) {
        for (const MemoryDisk::Image& image :
             MemoryDisk::CrashImages(m.state, path, allUpTo, samples, &random)) {
            ++images;
            MemoryDisk disk =
                image.present ? MemoryDisk::WithFile(path, image.bytes) : MemoryDisk();
            DiskInUse inUse(&disk);
            HANDLE db = Open();
            std::string found;
            if (db != INVALID_HANDLE_VALUE) {
                found = DumpRecords(db);
                CloseHandle(db);
            } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
                found = kNoDatabase;
            } else {
                found = "refused with error " + std::to_string(GetLastError());
            }
            const std::string& before = states[m.step];
            const std::string& after = states[m.step + 1];
            if (found != before && found != after && ++failures <= 5)
                ADD_FAILURE() << "power cut after a " << m.call << " of step " << m.step
                              << ": the file holds\n"
                              << found << "instead of\n"
                              << before << "or\n"
                              << after;
            if (image.present && found != after && image.bytes.size() > 0) ++torn;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf(
        "%zu moments, %zu power-cut images opened (%zu of them held the state before the "
        "change), %.1f s\n",
        moments.size(), images, torn, seconds);
    EXPECT_EQ(0, failures);
    EXPECT_GT(torn, 0u);
}

TEST_F(CrashTest, AFailedCallIsNotAcknowledgedAndTheNextChangeRewritesTheFile) {
    // How many calls the run makes.
    int calls = 0;
    {
        MemoryDisk disk;
        DiskInUse inUse(&disk);
        StoreRun run;
        run.db = Create();
        for (auto& step : run.Steps()) ASSERT_TRUE(step());
        calls = disk.changes;
        CloseHandle(run.db);
    }
    ASSERT_GT(calls, 40);

    for (int failing = 1; failing <= calls; ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing) + " fails");
        MemoryDisk disk;
        disk.failCall = failing;
        DiskInUse inUse(&disk);
        StoreRun run;
        run.db = Create();
        ASSERT_NE(INVALID_HANDLE_VALUE, run.db);
        std::vector<std::function<bool()>> steps = run.Steps();
        bool failed = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string memoryBefore = DumpRecords(run.db);
            const std::string fileBefore = FileState(disk.BytesNow(path));
            if (steps[i]()) continue;
            ASSERT_FALSE(failed) << "a second step failed, step " << i;
            failed = true;
            EXPECT_EQ(memoryBefore, DumpRecords(run.db)) << "step " << i;
            const std::string fileAfterFailure = FileState(disk.BytesNow(path));
            // The change once more: it goes through, by a new file.
            const int moves = disk.moves;
            ASSERT_TRUE(steps[i]()) << "step " << i << " again, error " << GetLastError();
            EXPECT_EQ(moves + 1, disk.moves) << "step " << i;
            const std::string fileAfter = FileState(disk.BytesNow(path));
            EXPECT_TRUE(fileAfterFailure == fileBefore || fileAfterFailure == fileAfter)
                << "step " << i << ": after the failure the file holds\n"
                << fileAfterFailure;
        }
        EXPECT_TRUE(failed);
        // What memory holds is what the file holds.
        const std::string memory = DumpRecords(run.db);
        HANDLE again = Open();
        ASSERT_NE(INVALID_HANDLE_VALUE, again);
        EXPECT_EQ(memory, DumpRecords(again));
        CloseHandle(again);
        CloseHandle(run.db);
    }
}

}  // namespace
