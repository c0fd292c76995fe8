// Triangles at the edges of the target: the walk leaves a triangle wholly above, below, left or
// right of it at once, and one that reaches a single row or column onto it still draws there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/FixedPoint.h"
#include "raster/TriangleRaster.h"

namespace {

constexpr int32_t W = 64;
constexpr int32_t H = 16;

using Values = Interpolants<Fixed, 0>;

struct Mark {
    void operator()(uint32_t& pixel, float&, float, const Values&) const { pixel = 1; }
};

RasterVertex<Fixed, 0> at(double x, double y) { return {x, y, {0.5f, {}}, toFixed(x), truncToInt(y)}; }

TEST(OffTarget, TrianglesJustOnTheTargetDrawAndThoseJustOffDoNot) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1, x2, y2;
        bool draws;
    } cases[] = {
        {"bottom row 1: row 0 is drawn", 0, -6, 20, -6, 10, 1, true},
        {"bottom row 0: all above", 0, -6, 20, -6, 10, 0, false},
        {"top row 15: the last row is drawn", 0, 15, 20, 15, 10, 20, true},
        {"top row 16: all below", 0, 16, 20, 16, 10, 20, false},
        {"right end in column 1: column 0 is drawn", -10, 2, 1.5, 2, -10, 10, true},
        {"right end in column -1: all left", -10, 2, -0.5, 2, -10, 10, false},
        {"left end in column 63: the last column is drawn", 63.5, 2, 80, 2, 80, 10, true},
        {"left end in column 64: all right", 64, 2, 80, 2, 80, 10, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(W * H, 0);
        std::vector<float> depth(W * H, 0.0f);
        const RasterVertex<Fixed, 0> triangle[3] = {at(c.x0, c.y0), at(c.x1, c.y1), at(c.x2, c.y2)};
        fillTriangle(triangle, SpanTarget{pixels.data(), depth.data(), W, H, 0.0f}, Mark{});
        long drawn = 0;
        for (uint32_t p : pixels) drawn += p;
        EXPECT_EQ(drawn > 0, c.draws) << c.what << " (" << drawn << " pixels)";
    }
}

}  // namespace
