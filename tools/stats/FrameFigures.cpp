/*
 * Turns one frame of pixels into shares and a mean brightness, and decides whether the picture
 * stood still. A single pass takes two lumas per pixel: the studio-range one for the lit and moved
 * tests, the full-range one for the mean. The studio lumas are kept for the next call, so frames
 * have to be measured in show order.
 */
#include "FrameFigures.h"

#include <cstdlib>

int FrameMeter::luma(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // 16 + 219 * (0.299 r + 0.587 g + 0.114 b) / 255, in integers and rounded.
    return 16 + (219 * (299 * r + 587 * g + 114 * b) + 127500) / 255000;
}

int FrameMeter::fullLuma(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

FrameFigures FrameMeter::measure(const uint32_t* pixels, int width, int height, int stride, bool previous) {
    const size_t count = size_t(width) * size_t(height);
    // A change of size also drops the comparison, as the stored lumas would no longer line up with
    // the pixels.
    const bool compare = previous && lastLuma_.size() == count;
    lastLuma_.resize(count);
    size_t lit = 0, saturated = 0, moved = 0;
    uint64_t lumaSum = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride);
        uint8_t* last = lastLuma_.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const int l = luma(p);
            lumaSum += uint64_t(fullLuma(p));
            if (l > kLitLuma) {
                ++lit;
                if ((p & 0xFF0000) == 0xFF0000 || (p & 0xFF00) == 0xFF00 || (p & 0xFF) == 0xFF) ++saturated;
            }
            if (compare && std::abs(l - int(last[x])) > kMovedLuma) ++moved;
            // Stored even when nothing is compared: the first frame of a run is the baseline for
            // the second.
            last[x] = uint8_t(l);
        }
    }
    FrameFigures f;
    f.litShare = count ? double(lit) / double(count) : 0.0;
    f.saturatedShare = lit ? double(saturated) / double(lit) : 0.0;
    f.meanLuma = count ? double(lumaSum) / double(count) : 0.0;

    // At 512 x 384 up to 393 of the 196608 pixels may move.
    f.still = compare && double(moved) <= kStillShare * double(count);
    return f;
}
