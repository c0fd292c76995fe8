#include "runtime/BufferedTransition.h"

#include <algorithm>

void BufferedTransition::createBuffers(float startTime, float endTime, const Bitmap& frame) {
    a_ = std::make_unique<Bitmap>(frame.width, frame.height);
    b_ = std::make_unique<Bitmap>(frame.width, frame.height);
    start = startTime;
    end = endTime;
}

void BufferedTransition::clearB() {
    if (b_->pixels) std::fill_n(b_->pixels, size_t(b_->width) * size_t(b_->height), 0u);
}

void BufferedTransition::releaseBuffers() {
    a_.reset();
    b_.reset();
}
