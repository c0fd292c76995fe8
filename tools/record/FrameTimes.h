#pragma once
#include <cmath>
#include <cstdint>

#include "script/TimeScript.h"

// Frame n of a capture at fps frames per second shows show time n / fps exactly. Times given
// on the command line are decimal seconds, so a time that lies on a frame (2.5 s at 60 fps)
// may arrive a hair off it in binary; the tolerance keeps such a time on its own frame.
constexpr double kFrameTolerance = 1e-6;

// The first frame whose time is at or after t.
inline int64_t firstFrameFrom(double t, int fps) { return int64_t(std::ceil(t * fps - kFrameTolerance)); }

// The frame on screen at time t: the last one whose time is at or before t.
inline int64_t frameShownAt(double t, int fps) { return int64_t(std::floor(t * fps + kFrameTolerance)); }

// The last frame the runner draws for a show whose last part ends at `end`: the first frame
// whose time, as the runner holds it (a float), is at or past the end.
// An end outside the show's range (the time script's reader refuses such times) is taken at
// the nearer bound, so the count stays finite and far from overflow.
inline int64_t lastFrameOf(float end, int fps) {
    if (!(end > 0.0f)) return 0;
    if (double(end) > TimeScript::kMaxSeconds) end = float(TimeScript::kMaxSeconds);
    int64_t n = firstFrameFrom(end, fps) - 2;
    if (n < 0) n = 0;
    while (float(double(n) / fps) < end) ++n;
    return n;
}
