#pragma once
#include <cstdint>
#include <memory>

// Per-pixel depth of one render driver: width x height floats, row by row, each holding
// 1/z + bias of the nearest pixel drawn since the last clear (larger is nearer). Allocated once;
// clearing writes zeros, so the first pixel at any positive depth wins.
//
// The buffer also knows when it is still clear: every access that could write (the non-const
// data, row and at) counts as a write until the next clear. A reader of a clear buffer may take
// 0 for every value without loading it.
class DepthBuffer {
public:
    DepthBuffer(int32_t width, int32_t height);

    DepthBuffer(const DepthBuffer&) = delete;
    DepthBuffer& operator=(const DepthBuffer&) = delete;

    void clear();

    float* data() {
        clear_ = false;
        return values_.get();
    }
    const float* data() const { return values_.get(); }
    float* row(int32_t y) { return data() + static_cast<size_t>(y) * width_; }
    const float* row(int32_t y) const { return data() + static_cast<size_t>(y) * width_; }
    float& at(int32_t x, int32_t y) { return row(y)[x]; }
    float at(int32_t x, int32_t y) const { return row(y)[x]; }
    // Every value is 0: nothing could have written one since the last clear.
    bool isClear() const { return clear_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    int32_t width_;
    int32_t height_;
    std::unique_ptr<float[]> values_;
    bool clear_ = false;
};
