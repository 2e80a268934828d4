// A child process writes counter values in a loop and is killed at random moments; after
// every kill the store must open and hold, for each counter, the value last acknowledged
// or the one being written. The child's journal holds a few entries, so that many kills
// fall into the rewrite of the whole file that a full journal brings.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "counters/counter_store.h"
#include "kill_shared.h"
#include "store_test_support.h"

namespace {

const int kKills = 220;
const int kChildJournalSize = 128;  // two value writes

std::wstring ChildPath() {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring child = path;
    child.erase(child.find_last_of(L'\\') + 1);
    return child + L"counters_kill_child.exe";
}

LONGLONG Microseconds() {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000000 / frequency.QuadPart;
}

// Polls `done` until it holds, the child ends or ten seconds pass.
template <typename Done>
bool WaitFor(HANDLE child, Done done) {
    LONGLONG end = Microseconds() + 10000000;
    while (!done()) {
        if (WaitForSingleObject(child, 0) == WAIT_OBJECT_0 || Microseconds() > end) return false;
        Sleep(0);
    }
    return true;
}

// Opens a store as the child does, in a new folder named after `tag`, with its counters.
void OpenChildsStore(const std::wstring& tag, std::wstring* folder) {
    *folder = MakeTestFolder(tag);
    SetObjectStoreFolder(folder->c_str());
    SetObjectStoreJournalSize(kChildJournalSize);
    ASSERT_EQ(0u, OpenCounterStore(nullptr));
    for (int i = 1; i < kKillCounters; ++i) ASSERT_EQ(0u, AddBlankCounter());
}

// The block shared with the children under `name`; null, with no mapping left, on failure.
KillShared* MapShared(const std::wstring& name, HANDLE* mapping) {
    *mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(KillShared), name.c_str());
    if (!*mapping) return nullptr;
    void* view = MapViewOfFile(*mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(KillShared));
    if (!view) {
        CloseHandle(*mapping);
        *mapping = nullptr;
    }
    return static_cast<KillShared*>(view);
}

TEST(CounterStoreKillTest, EveryKillLeavesTheLastAcknowledgedOrThePendingValue) {
    std::wstring folder;
    ASSERT_NO_FATAL_FAILURE(OpenChildsStore(L"kill", &folder));
    const std::wstring leftover = CounterStoreFile(folder) + L".new";

    // For each counter the values that the store may hold: the last acknowledged one and,
    // for the counter that was being written, the pending one.
    SHORT allowed[kKillCounters][2];
    CEOID ids[kKillCounters];
    for (WORD i = 0; i < kKillCounters; ++i) {
        CounterRecord record;
        ASSERT_EQ(0u, ReadCounterAt(i, &record, &ids[i]));
        allowed[i][0] = allowed[i][1] = record.value;
    }
    // Lets go of the store: a child can open it only while no other process has it open.
    CloseCounterStore();

    std::wstring mappingName = L"Local\\TallomatKillTest-" + std::to_wstring(GetCurrentProcessId());
    HANDLE mapping = nullptr;
    KillShared* shared = MapShared(mappingName, &mapping);
    ASSERT_NE(nullptr, shared);

    const unsigned seed = GetTickCount();
    std::mt19937 random(seed);
    // Without its last backslash, which would escape the closing quote.
    std::wstring folderArgument = folder.substr(0, folder.size() - 1);
    std::wstring command = L"\"" + ChildPath() + L"\" \"" + folderArgument + L"\" " + mappingName +
                           L" " + std::to_wstring(GetCurrentProcessId()) + L" " +
                           std::to_wstring(kChildJournalSize);
    // Children die with the test, also when it fails half-way.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(nullptr, job);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    int midWrite = 0, pendingStored = 0, midRewrite = 0;
    LONG totalWrites = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        memset(shared, 0, sizeof *shared);
        shared->pendingIndex = -1;

        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION process = {};
        std::wstring line = command;
        BOOL created = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
        DWORD createError = GetLastError();
        ASSERT_TRUE(created) << "the child did not start, error " << createError;
        AssignProcessToJobObject(job, process.hProcess);
        if (!WaitFor(process.hProcess, [&] { return shared->ready != 0; })) {
            DWORD exitCode = 0;
            GetExitCodeProcess(process.hProcess, &exitCode);
            TerminateProcess(process.hProcess, 1);
            FAIL() << "the child did not open the store, exit code " << exitCode << ", error "
                   << shared->error;
        }
        // What the child read at its start must be allowed as well.
        for (int i = 0; i < kKillCounters; ++i) {
            ASSERT_EQ(ids[i], shared->ids[i]);
            SHORT start = shared->initial[i];
            ASSERT_TRUE(start == allowed[i][0] || start == allowed[i][1])
                << "counter " << i << " started at " << start << ", allowed " << allowed[i][0]
                << " or " << allowed[i][1];
        }

        // Let some writes pass, then kill at a random moment within the next ~4 ms, the time of a
        // few writes with their flushes.
        LONG writes = static_cast<LONG>(random() % 4);
        ASSERT_TRUE(WaitFor(process.hProcess, [&] { return shared->writes >= writes; }))
            << "the child stopped writing, error " << shared->error;
        LONGLONG until = Microseconds() + random() % 4000;
        while (Microseconds() < until) {}
        TerminateProcess(process.hProcess, 1);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 10000));
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ASSERT_EQ(1u, exitCode) << "the child ended by itself, error " << shared->error;

        LONG pendingIndex = shared->pendingIndex;

        totalWrites += shared->writes;
        if (pendingIndex >= 0) ++midWrite;
        // The new file beside the store is left only by a kill inside a rewrite.
        if (GetFileAttributesW(leftover.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ++midRewrite;
            ASSERT_TRUE(DeleteFileW(leftover.c_str()));
        }
        ASSERT_EQ(0u, OpenCounterStore(nullptr)) << "the store did not open after a kill";
        DWORD count = 0;
        ASSERT_EQ(0u, CountCounters(&count));
        ASSERT_EQ(static_cast<DWORD>(kKillCounters), count);
        for (WORD i = 0; i < kKillCounters; ++i) {
            CounterRecord record;
            CEOID id;
            ASSERT_EQ(0u, ReadCounterAt(i, &record, &id));
            ASSERT_EQ(ids[i], id);
            allowed[i][0] = shared->acknowledged[i];
            allowed[i][1] = i == pendingIndex ? shared->pending : allowed[i][0];
            ASSERT_TRUE(record.value == allowed[i][0] || record.value == allowed[i][1])
                << "counter " << i << " holds " << record.value << ", acknowledged "
                << allowed[i][0] << ", pending " << allowed[i][1];
            if (record.value != allowed[i][0]) ++pendingStored;
        }
        CloseCounterStore();
    }
    printf(
        "%d kills, %ld writes acknowledged, %d kills during a write, %d of them after the "
        "new value was stored, %d inside a rewrite of the file\n",
        kKills, totalWrites, midWrite, pendingStored, midRewrite);
    // The kills must have met writes and rewrites in progress, or the test proves nothing.
    EXPECT_GT(midWrite, kKills / 10);
    EXPECT_GT(midRewrite, kKills / 40);

    CloseHandle(job);
    UnmapViewOfFile(shared);
    CloseHandle(mapping);
    SetObjectStoreJournalSize(kDefaultJournalSize);
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
}

// While one process has the store open, another process's open fails with a sharing violation
// and writes nothing; once the first closes it, with no call of the store after, the other
// opens it and writes, also the writes that replace the file.
TEST(CounterStoreLockTest, OneProcessAtATime) {
    std::wstring folder;
    ASSERT_NO_FATAL_FAILURE(OpenChildsStore(L"lock", &folder));
    std::vector<BYTE> before, after;
    ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &before));

    std::wstring mappingName = L"Local\\TallomatLockTest-" + std::to_wstring(GetCurrentProcessId());
    HANDLE mapping = nullptr;
    KillShared* shared = MapShared(mappingName, &mapping);
    ASSERT_NE(nullptr, shared);
    std::wstring command = L"\"" + ChildPath() + L"\" \"" + folder.substr(0, folder.size() - 1) +
                           L"\" " + mappingName + L" " + std::to_wstring(GetCurrentProcessId()) +
                           L" " + std::to_wstring(kChildJournalSize);
    auto start = [&] {
        memset(shared, 0, sizeof *shared);
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION process = {};
        std::wstring line = command;
        EXPECT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        CloseHandle(process.hThread);
        return process.hProcess;
    };

    HANDLE child = start();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 10000));
    DWORD exitCode = 0;
    GetExitCodeProcess(child, &exitCode);
    CloseHandle(child);
    EXPECT_EQ(3u, exitCode);  // its open failed
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), shared->error);
    ASSERT_TRUE(ReadFileBytes(CounterStoreFile(folder), &after));
    EXPECT_EQ(before, after);
    // This process still writes.
    CounterRecord record;
    CEOID id;
    ASSERT_EQ(0u, ReadCounterAt(0, &record, &id));
    ++record.value;
    EXPECT_EQ(0u, WriteCounterValue(id, record));

    CloseCounterStore();
    child = start();
    EXPECT_TRUE(WaitFor(child, [&] { return shared->writes > 2; }))
        << "the child did not write, error " << shared->error;
    // Now the child has it: this process is kept out.
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), OpenCounterStore(nullptr));
    TerminateProcess(child, 1);
    WaitForSingleObject(child, 10000);
    CloseHandle(child);
    EXPECT_EQ(0u, OpenCounterStore(nullptr));

    CloseCounterStore();
    UnmapViewOfFile(shared);
    CloseHandle(mapping);
    SetObjectStoreJournalSize(kDefaultJournalSize);
    SetObjectStoreFolder(nullptr);
    RemoveFolder(folder);
}

}  // namespace
