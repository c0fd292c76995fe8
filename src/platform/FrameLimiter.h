#pragma once
#include <cstdint>

#include "core/MonotonicTime.h"

// Keeps a display that does not wait for its vertical blank from presenting faster than its
// refresh: before each present, wait() sleeps until a whole period has passed since the last
// one. A display that does wait (vsync) is watched instead: if its presents still come faster
// than the refresh over its first second, the limiter takes over. Faster means by more than a
// quarter when the display names its refresh, and by more than 3 % when the limiter has only
// assumed 60 Hz (some servers pace "vsync" by a timer of their own, a little above 60).
//
// The clock and the sleep are given, so a test can drive the limiter without waiting.
class FrameLimiter {
public:
    using Now = int64_t (*)();        // nanoseconds on a monotonic clock
    using Sleep = void (*)(int64_t);  // sleeps that many nanoseconds

    // hz: the display's refresh rate; 0 or less (unknown) counts as 60.
    FrameLimiter(double hz, bool vsync, Now now = ::monotonicNanoseconds, Sleep sleep = sleepFor);

    // Called just before a present.
    void wait();

    // For tests: whether the limiter paces the frames itself, and at what period.
    bool limiting() const { return limiting_; }
    int64_t period() const { return period_; }

    static void sleepFor(int64_t nanoseconds);

private:
    Now now_;
    Sleep sleep_;
    int64_t period_;
    bool limiting_;
    bool watching_;      // vsync claimed: counting presents over the first second
    int64_t tolerance_;  // per cent of the refresh allowed while watching
    int64_t last_ = -1;
    int64_t watchStart_ = 0;
    int64_t watched_ = 0;
};
