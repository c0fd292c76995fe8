#pragma once
#include <cstdint>

#include "core/MonotonicTime.h"

// Keeps a display that does not wait for its vertical blank from presenting faster than its
// refresh: before each present, wait() sleeps until a whole period has passed since the last
// one.
//
// A display that claims vsync is not believed until its presents are seen to wait. From the
// first frame it is held to at most one and a half times its refresh; once several presents
// in a row came about a period apart by themselves (the display, not the limiter, held them),
// it is trusted and the limiter stops sleeping. If instead several in a row came through at
// once (a driver that claims vsync but does not wait), the limiter paces it at the refresh
// from then on. A trusted display is still watched: several presents in a row far faster than
// the refresh, or too many over its first trusted second, hand it to the limiter too. Too many
// means by more than a quarter when the display names its refresh, and by more than 3 % when
// the limiter has only assumed 60 Hz (some servers pace "vsync" by a timer of their own, a
// little above 60). A gap of several periods (a seek's replay, a pause) tells nothing about
// the display and counts neither way.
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

    // For tests: whether the limiter paces the frames at the refresh, whether it has come to
    // trust the display's vsync, and the period.
    bool limiting() const { return mode_ == Mode::Limiting; }
    bool trusted() const { return mode_ == Mode::Trusted; }
    int64_t period() const { return period_; }

    // How many presents in a row decide whether a vsync display waits.
    static constexpr int kPresentsToDecide = 6;

    static void sleepFor(int64_t nanoseconds);

private:
    enum class Mode { Unproven, Trusted, Limiting };

    Now now_;
    Sleep sleep_;
    int64_t period_;
    Mode mode_;
    int64_t tolerance_;  // per cent of the refresh allowed over the first trusted second
    int64_t last_ = -1;  // when the last present was made
    int held_ = 0;       // presents in a row that came about a period apart by themselves
    int rushed_ = 0;     // presents in a row that came faster than the display could hold them
    bool watching_ = false;  // trusted: counting presents over the first second
    int64_t watchStart_ = 0;
    int64_t watched_ = 0;
};
