/*
 * Gives a fade its two black, frame-sized bitmaps and its time span, and frees the bitmaps on
 * request.
 */
#include "runtime/BufferedTransition.h"

#include <algorithm>

void BufferedTransition::createBuffers(float startTime, float endTime, const Bitmap& frame) {
    a_ = std::make_unique<Bitmap>(frame.width, frame.height);
    b_ = std::make_unique<Bitmap>(frame.width, frame.height);
    // A bitmap with null pixels is skipped, as the fill writes through that pointer.
    for (Bitmap* b : {a_.get(), b_.get()})
        if (b->pixels) std::fill_n(b->pixels, size_t(b->width) * size_t(b->height), 0u);
    start = startTime;
    end = endTime;
}

void BufferedTransition::releaseBuffers() {
    a_.reset();
    b_.reset();
}
