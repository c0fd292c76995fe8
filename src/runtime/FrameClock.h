#pragma once
#include <cstdint>

#include "runtime/Clock.h"

// A clock that stands still within a frame: every read during frame n returns n / fps, and
// only step() moves it on to the next frame. Whoever finishes a frame (an offline output
// driver's show(), a test) calls step(), so a show renders the same frames on every run
// however long each one takes to draw.
class FrameClock : public Clock {
public:
    // fps must be positive; anything else would make every frame time infinite.
    explicit FrameClock(double fps);

    double seconds() override { return double(frame_) / fps_; }
    void step() { ++frame_; }
    // Goes on from frame n (a replay that continues a show already under way).
    void setFrame(int64_t n) { frame_ = n; }
    int64_t frame() const { return frame_; }
    double fps() const { return fps_; }

private:
    double fps_;
    int64_t frame_ = 0;
};
