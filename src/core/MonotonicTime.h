#pragma once
#include <cstdint>
#include <ctime>

// The one reading of the machine's monotonic clock (CLOCK_MONOTONIC): time since an arbitrary
// start that never jumps with the wall clock. clock_gettime is async-signal-safe, so a signal
// handler may call these too.
inline int64_t monotonicNanoseconds() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Whole milliseconds and whole seconds of the same clock, rounded down.
inline int64_t monotonicMilliseconds() { return monotonicNanoseconds() / 1000000; }
inline int64_t monotonicSeconds() { return monotonicNanoseconds() / 1000000000; }
