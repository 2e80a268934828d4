// Memory shared by the kill test and its child: what the child is writing and what it has
// acknowledged. The child changes `pending` before a write and `acknowledged` after it.
#pragma once

#include <windows.h>

const int kKillCounters = 6;

struct KillShared {
    volatile LONG ready;  // the child has opened the store and filled the fields below
    volatile LONG writes;  // writes acknowledged
    volatile LONG pendingIndex;  // counter being written, -1 for none
    volatile SHORT pending;  // the value being written
    volatile SHORT acknowledged[kKillCounters];
    CEOID ids[kKillCounters];
    SHORT initial[kKillCounters];  // the values the child read at its start
    volatile DWORD error;  // the error that ended the child, 0 for none
};
