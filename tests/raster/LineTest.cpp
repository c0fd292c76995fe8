/*
 * Draws additive lines into small bitmaps and compares the result with pixels worked out by hand:
 * first which pixels a walk touches, then the exact words that adding leaves. The last test draws
 * nothing and checks only what a segment stores.
 */
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>
#include "raster/LineSegment.h"
#include "core/Bitmap.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Any nonzero word counts as lit, so the target must start at zero. A pixel added to twice still
// appears once.
Pixels litPixels(const Bitmap& b) {
    Pixels out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.pixels[y * b.width + x]) out.insert({x, y});
    return out;
}

}  // namespace

TEST(Line, BresenhamWalk) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Pixels expected;
    };
    // Of columns -5 to 5, the five negative ones fall off the target, leaving six pixels.
    Pixels row10;
    for (int x = 0; x <= 5; ++x) row10.insert({x, 10});
    const Case cases[] = {
        {"x-major: the first step is already diagonal", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"a tie walks y-major", 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"y-major going up", 3, 4, 2, 0, {{3, 4}, {3, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {"zero length is one pixel", 7, 7, 7, 7, {{7, 7}}},
        {"off the left border: only columns 0 to 5", -5, 10, 5, 10, row10},
        {"past the bottom right corner", 510, 254, 520, 258, {{510, 254}, {511, 254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap target(512, 256);
        std::fill_n(target.pixels, 512 * 256, 0u);
        LineSegment::drawLineAdditive(c.x0, c.y0, c.x1, c.y1, 0x00010203, &target);
        EXPECT_EQ(litPixels(target), c.expected);
    }
}

TEST(Line, AddsWithSaturationInEveryByte) {
    Bitmap target(16, 16);
    std::fill_n(target.pixels, 16 * 16, 0x20000000u);
    LineSegment::drawLineAdditive(0, 3, 15, 3, 0x80808080, &target);
    // Per byte, 0x20 + 0x80 gives 0xA0; the second pass would reach 0x120 and must stop at 0xFF,
    // without a carry into the next byte.
    LineSegment::drawLineAdditive(0, 3, 15, 3, 0x80808080, &target);
    EXPECT_EQ(target.pixels[3 * 16 + 7], 0xFFFFFFFFu);
    EXPECT_EQ(target.pixels[4 * 16 + 7], 0x20000000u);
}

TEST(Line, SegmentKeepsItsEndsAndColour) {
    LineSegment empty;
    EXPECT_EQ(empty.colour(), 0x0000FF00u);
    EXPECT_EQ(empty.start().x, 0.0);
    EXPECT_EQ(empty.end().z, 0.0);

    LineSegment segment(Vector(1, 2, 3), Vector(4, 5, 6), 0x00FF0000);
    // Moving the ends must leave the colour as constructed.
    segment.setEnds(Vector(7, 8, 9), Vector(-1, -2, -3));
    EXPECT_EQ(segment.colour(), 0x00FF0000u);
    EXPECT_EQ(segment.start().y, 8.0);
    EXPECT_EQ(segment.end().x, -1.0);
}
