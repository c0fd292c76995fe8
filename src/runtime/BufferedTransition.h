#pragma once
#include <memory>

#include "core/Bitmap.h"
#include "runtime/Transition.h"

// The common ground of the fades: two private bitmaps A and B of the frame's size, made in
// init, that the parts draw into before the fade blends them into the target.
class BufferedTransition : public Transition {
protected:
    // Makes A and B at the frame's size (replacing any earlier pair), both black (0 in all four
    // bytes), and stores start and end. Black, because a part that builds on its own earlier
    // frames (a feedback blur) reads its bitmap before it draws: on a transition's first frame
    // it must find black, not whatever the memory held.
    void createBuffers(float startTime, float endTime, const Bitmap& frame);
    // Frees A and B now; each prints its Bitmap line. Safe to call twice.
    void releaseBuffers();

    std::unique_ptr<Bitmap> a_;
    std::unique_ptr<Bitmap> b_;
};
