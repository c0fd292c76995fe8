#pragma once
#include <algorithm>

#include "runtime/Clock.h"
#include "runtime/FrameClock.h"

// The web show's clock: stepped first (every frame 1/60 s, for a still, a benchmark, or the
// frames before a later start time), then, once live, the song time now heard. It stands
// still within a frame and never goes back, so the step from stepped to heard time is smooth
// even while the player has not reported yet.
class ShowClock : public Clock {
public:
    static constexpr int kSteppedFps = 60;

    double seconds() override { return live_ ? liveTime_ : stepped_.seconds(); }

    FrameClock& stepped() { return stepped_; }
    bool live() const { return live_; }
    void goLive() {
        liveTime_ = stepped_.seconds();
        live_ = true;
    }
    // Live from show time seconds on, earlier or later than now (a seek).
    void seekLive(double seconds) {
        liveTime_ = seconds;
        live_ = true;
    }
    // Called once per live frame with the heard song time (negative: nothing heard yet).
    void hear(double seconds) {
        if (live_ && seconds > liveTime_) liveTime_ = seconds;
    }

private:
    FrameClock stepped_{double(kSteppedFps)};
    bool live_ = false;
    double liveTime_ = 0.0;
};
