// Child of the kill test: writes counter values in a loop until it is killed.
// Arguments: the store folder, the name of the shared memory (kill_shared.h), the id of the
// test process and the journal size; the child ends when the test process is gone.
#include <windows.h>
#include <shellapi.h>

#include "counters/counter_store.h"
#include "kill_shared.h"

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 5) return 2;
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, wcstoul(argv[3], nullptr, 10));
    if (!parent) return 2;
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, argv[2]);
    if (!mapping) return 2;
    KillShared* shared = static_cast<KillShared*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(KillShared)));
    if (!shared) return 2;

    SetObjectStoreFolder(argv[1]);
    SetObjectStoreJournalSize(wcstoul(argv[4], nullptr, 10));
    if ((shared->error = OpenCounterStore(nullptr)) != 0) return 3;
    CounterRecord records[kKillCounters];
    for (WORD i = 0; i < kKillCounters; ++i) {
        if ((shared->error = ReadCounterAt(i, &records[i], &shared->ids[i])) != 0) return 3;
        shared->acknowledged[i] = shared->initial[i] = records[i].value;
    }
    MemoryBarrier();
    shared->ready = 1;

    // Values walk through the whole range, differing from the one stored each time.
    for (DWORD k = GetTickCount(); WaitForSingleObject(parent, 0) == WAIT_TIMEOUT; ++k) {
        int i = k % kKillCounters;
        records[i].value =
            static_cast<SHORT>((records[i].value + 9999 + 1 + k % 97) % 19999 - 9999);
        shared->pending = records[i].value;
        shared->pendingIndex = i;
        MemoryBarrier();
        if ((shared->error = WriteCounterValue(shared->ids[i], records[i])) != 0) return 4;
        shared->acknowledged[i] = records[i].value;
        MemoryBarrier();
        shared->pendingIndex = -1;
        InterlockedIncrement(&shared->writes);
    }
    return 5;
}
