#include "raster/LineSegment.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"

namespace {

int64_t sign(int64_t v) { return (v > 0) - (v < 0); }
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

void LineSegment::drawLineAdditive(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                                   Bitmap* target) {
    // 64-bit differences: the ends may lie anywhere in the int32 range.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t sx = sign(dx), sy = sign(dy);
    // Along the major axis every step moves one pixel; the minor axis moves on a diagonal step.
    // Ties walk along y.
    const bool xMajor = magnitude(dx) > magnitude(dy);
    const int64_t n = xMajor ? magnitude(dx) : magnitude(dy);
    const int64_t m = xMajor ? magnitude(dy) : magnitude(dx);
    const int64_t plainX = xMajor ? sx : 0, plainY = xMajor ? 0 : sy;

    // Starting the error at half the major length centres the steps along the line.
    int64_t e = n / 2;
    int64_t x = x0, y = y0;
    const int64_t w = target->width, h = target->height;
    auto inside = [&](int64_t px, int64_t py) { return px >= 0 && px < w && py >= 0 && py < h; };
    if (inside(x0, y0) && inside(x1, y1)) {
        // Every step stays within the box of the two ends, so no pixel needs its own test:
        // the walk moves the pixel index by one of two fixed offsets.
        // The choice between them is made with masks, not a branch: on a slope it alternates
        // in no pattern a predictor can learn, and without the branch the next pixels' loads
        // can start before this one's add is done.
        uint32_t* pixels = target->pixels;
        int64_t at = y * w + x;
        const int64_t diagonal = sy * w + sx, plain = plainY * w + plainX;
        const int64_t turn = diagonal - plain;
        for (int64_t i = 0; i <= n; ++i) {
            pixels[at] = pixelops::addSaturate(pixels[at], colour);
            e += m;
            const int64_t minor = -int64_t(e >= n);  // all ones on a diagonal step
            e -= n & minor;
            at += plain + (turn & minor);
        }
        return;
    }
    for (int64_t i = 0; i <= n; ++i) {
        if (x >= 0 && x < w && y >= 0 && y < h) {
            uint32_t& pixel = target->pixels[y * w + x];
            pixel = pixelops::addSaturate(pixel, colour);
        }
        e += m;
        if (e >= n) {
            e -= n;
            x += sx;
            y += sy;
        } else {
            x += plainX;
            y += plainY;
        }
    }
}
