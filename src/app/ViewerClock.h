#pragma once
#include <cstdint>

#include "core/MonotonicTime.h"

#include "runtime/Clock.h"

// The live show clock of the viewer: whole milliseconds of the monotonic clock, like the
// show's own Timer, from a show time it can be set to, and able to stand still (pause).
class ViewerClock : public Clock {
public:
    double seconds() override {
        if (paused_) return base_;
        return base_ + double((now() - startMs_)) * 0.001;
    }
    // Runs from show time `at` on.
    void start(double at) {
        base_ = at;
        startMs_ = now();
        paused_ = false;
    }
    void pause() {
        if (paused_) return;
        base_ = seconds();
        paused_ = true;
    }
    void resume() {
        if (paused_) start(base_);
    }
    bool paused() const { return paused_; }

private:
    static int64_t now() { return monotonicMilliseconds(); }
    double base_ = 0.0;
    int64_t startMs_ = now();
    bool paused_ = false;
};
