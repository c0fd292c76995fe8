/*
 * Allocates the depth floats once, taking negative sizes as 0, and resets them to zero on request.
 */
#include "engine/DepthBuffer.h"
#include <algorithm>

DepthBuffer::DepthBuffer(int32_t width, int32_t height)
    : width_(std::max<int32_t>(width, 0)),
      height_(std::max<int32_t>(height, 0)),
      values_(new float[static_cast<size_t>(width_) * height_]) {
    // new float[] leaves the values indeterminate until this fill.
    clear();
}

void DepthBuffer::clear() {
    std::fill_n(values_.get(), static_cast<size_t>(width_) * height_, 0.0f);
    clear_ = true;
}
