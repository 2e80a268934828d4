// For the fuzz runs: a small repeatable random source, and input placed so that it ends right
// before an inaccessible page, where any read past the input faults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

// xorshift64: the same seed gives the same run everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed ? seed : 1) {}
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
    bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }

private:
    uint64_t state;
};

class GuardedInput {
public:
    GuardedInput() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page = info.dwPageSize;
        capacity = 64 * page;
        base = static_cast<BYTE*>(
            VirtualAlloc(nullptr, capacity + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base + capacity, page, PAGE_NOACCESS, &old);
    }
    ~GuardedInput() { VirtualFree(base, 0, MEM_RELEASE); }
    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    // Copies at most Capacity() bytes right before the guard page; gives where they start.
    BYTE* Place(const void* data, size_t size) {
        if (size > capacity) size = capacity;
        BYTE* start = base + capacity - size;
        if (size) memcpy(start, data, size);
        return start;
    }
    size_t Capacity() const { return capacity; }

private:
    BYTE* base;
    size_t page;
    size_t capacity;
};
