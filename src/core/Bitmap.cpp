#include "core/Bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/PixelOps.h"

namespace {

// Pixel count of a block; a negative size counts as empty so no operation walks it.
int64_t area(int32_t w, int32_t h) { return (w > 0 && h > 0) ? int64_t(w) * h : 0; }

}  // namespace

Bitmap::Bitmap(int32_t w, int32_t h) : width(w), height(h) {
    int64_t n = area(w, h);
    if (n > 0) {
        pixels = new uint32_t[size_t(n)];
        owned_ = true;
    }
}

Bitmap::Bitmap() = default;

Bitmap::~Bitmap() {
    // A view (or an empty bitmap) releases nothing, so it says nothing.
    if (owned_) {
        delete[] pixels;
        std::printf("deallocated internal Bitmap buffer \n");
    }
    pixels = nullptr;
    owned_ = false;
}

void Bitmap::setView(uint32_t* memory, int32_t w, int32_t h) {
    if (owned_) delete[] pixels;
    owned_ = false;
    pixels = memory;
    width = w;
    height = h;
}

void Bitmap::blitAdditive(Bitmap& dst, int32_t x, int32_t y) const {
    // Clip the sprite to the destination on both axes: columns and rows outside are skipped, so
    // a sprite that sticks out on any side never writes outside the destination block. 64-bit bounds keep x + width from
    // overflowing for far-away sprites.
    int64_t c0 = std::max<int64_t>(0, -int64_t(x));
    int64_t c1 = std::min<int64_t>(width, int64_t(dst.width) - x);
    int64_t r0 = std::max<int64_t>(0, -int64_t(y));
    int64_t r1 = std::min<int64_t>(height, int64_t(dst.height) - y);
    if (c0 >= c1 || r0 >= r1) return;

    const size_t count = size_t(c1 - c0);
    for (int64_t r = r0; r < r1; ++r) {
        uint32_t* d = dst.pixels + (y + r) * int64_t(dst.width) + x + c0;
        const uint32_t* s = pixels + r * int64_t(width) + c0;
        pixelops::addSaturateRow(d, s, count);
    }
}

void Bitmap::copyTo(Bitmap& dst) const {
    int64_t n = std::min(area(width, height), area(dst.width, dst.height));
    if (n > 0) std::memcpy(dst.pixels, pixels, size_t(n) * sizeof(uint32_t));
}

void Bitmap::copyToRaw(uint32_t* dst) const {
    int64_t n = area(width, height);
    if (n > 0) std::memcpy(dst, pixels, size_t(n) * sizeof(uint32_t));
}

void Bitmap::crossFade(const Bitmap& a, const Bitmap& b, int32_t f) {
    f = std::clamp(f, 0, 255);
    // All three blocks share the destination's stride, so the rows form one flat run. A source
    // with fewer words than the destination (the callers never pass one) is not read past its
    // end: only the words both sources hold are blended, the rest keep their content.
    int64_t n = std::min({area(width, height), area(a.width, a.height), area(b.width, b.height)});
    if (n > 0) pixelops::crossFadeRow(pixels, a.pixels, b.pixels, size_t(n), f);
}

void Bitmap::putPixel(int32_t x, int32_t y, uint32_t value) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[int64_t(y) * width + x] = value;
}
