#include "Enlarge.h"

#include <algorithm>

void enlarge(const uint32_t* src, int width, int height, int scale, uint32_t* dst) {
    size_t outWidth = size_t(width) * size_t(scale);
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = src + size_t(y) * size_t(width);
        uint32_t* out = dst + size_t(y) * size_t(scale) * outWidth;
        for (int x = 0; x < width; ++x) std::fill_n(out + size_t(x) * size_t(scale), scale, in[x]);
        // The other rows of the block are copies of the first.
        for (int r = 1; r < scale; ++r) std::copy_n(out, outWidth, out + size_t(r) * outWidth);
    }
}
