#pragma once
#include <memory>

#include "core/Bitmap.h"
#include "runtime/Transition.h"

// The common ground of the fades: two private bitmaps A and B of the frame's size, made in
// init, that the parts draw into before the fade blends them into the target.
class BufferedTransition : public Transition {
protected:
    // Makes A and B at the frame's size (replacing any earlier pair) and stores start and end.
    void createBuffers(float startTime, float endTime, const Bitmap& frame);
    // Clears B to black (0 in all four bytes).
    void clearB();
    // Frees A and B now; each prints its Bitmap line. Safe to call twice.
    void releaseBuffers();

    std::unique_ptr<Bitmap> a_;
    std::unique_ptr<Bitmap> b_;
};
