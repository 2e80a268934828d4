// Timing and result lines shared by the benchmarks.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

inline double NowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The value below which `share` of the times lie (0.5: the median).
inline double Percentile(std::vector<double> times, double share) {
    std::sort(times.begin(), times.end());
    size_t at = static_cast<size_t>(share * static_cast<double>(times.size() - 1) + 0.5);
    return times[std::min(at, times.size() - 1)];
}

// One compared figure on a line of its own: met when the ratio is at most the target.
inline void PrintResult(const char* name, double ratio, double target) {
    printf("RESULT %s ratio=%.2f target=%g %s\n", name, ratio, target,
           ratio <= target ? "met" : "missed");
}
