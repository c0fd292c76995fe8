#include <gtest/gtest.h>
#include <array>
#include <limits>
#include <set>
#include <utility>
#include <vector>
#include "raster/TriangleRaster.h"

// The shared walk and span routine, seen through a probe rule that writes one attribute into
// each pixel it is given, so a test reads back which pixels were visited and with what value.
namespace {

constexpr int32_t W = 64;
constexpr int32_t H = 16;

struct Probe {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(W * H, 0);
    std::vector<float> depth = std::vector<float>(W * H, 0.0f);
    SpanTarget target() { return {pixels.data(), depth.data(), W, H, 0.0f}; }

    std::set<std::pair<int, int>> visited() const {
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < W * H; ++i)
            if (pixels[i]) out.insert({i % W, i / W});
        return out;
    }
    std::set<int> rows() const {
        std::set<int> out;
        for (auto [x, y] : visited()) out.insert(y);
        return out;
    }
};

using Values = Interpolants<Fixed, 1>;

// Writes 1 + the attribute's whole part, so every visited pixel is non-zero.
struct MarkAttribute {
    void operator()(uint32_t& pixel, float& depth, float d, const Values& at) const {
        pixel = uint32_t(1 + fixedToInt(at.a[0]));
        depth = d;
    }
};

RasterVertex<Fixed, 1> vertexAt(double x, double y, double attribute = 0.0) {
    return {x, y, {0.1f, {toFixed(attribute)}}, toFixed(x), truncToInt(y)};
}

EdgePoint<Fixed, 1> spanEnd(double x, double attribute) { return {toFixed(x), {0.1f, {toFixed(attribute)}}}; }

}  // namespace

TEST(TriangleWalk, RowsComeFromTruncationAndTheBottomRowIsNotDrawn) {
    Probe probe;
    const RasterVertex<Fixed, 1> triangle[3] = {vertexAt(10.9, 5.7), vertexAt(20.2, 5.2),
                                                vertexAt(15.0, 9.9)};
    fillTriangle(triangle, probe.target(), MarkAttribute{});
    EXPECT_EQ(probe.rows(), (std::set<int>{5, 6, 7, 8}));
}

// The looked-up order against the four compare-exchanges it stands for, on every triple of
// values with ties and NaN among them.
TEST(TriangleWalk, VertexOrderIsThatOfTheFourExchanges) {
    const double values[] = {0.0, 1.5, 2.0, std::numeric_limits<double>::quiet_NaN()};
    for (double y0 : values)
        for (double y1 : values)
            for (double y2 : values) {
                const double y[3] = {y0, y1, y2};
                int order[3] = {0, 1, 2};
                auto exchangeIfAbove = [&](int first, int second) {
                    if (y[order[second]] < y[order[first]]) std::swap(order[first], order[second]);
                };
                exchangeIfAbove(0, 1);
                exchangeIfAbove(1, 2);
                exchangeIfAbove(0, 2);
                exchangeIfAbove(0, 1);
                const std::array<uint8_t, 3>& looked = orderByRow(y);
                EXPECT_EQ((std::array<int, 3>{looked[0], looked[1], looked[2]}),
                          (std::array<int, 3>{order[0], order[1], order[2]}))
                    << y0 << " " << y1 << " " << y2;
            }
}

TEST(TriangleWalk, TrianglesWithinOneRowDrawNothing) {
    Probe probe;
    const RasterVertex<Fixed, 1> triangle[3] = {vertexAt(1.0, 5.1), vertexAt(40.0, 5.9), vertexAt(20.0, 5.5)};
    fillTriangle(triangle, probe.target(), MarkAttribute{});
    EXPECT_TRUE(probe.visited().empty());
}

TEST(TriangleWalk, FirstRowTakesTheVertexValuesWithoutPrestep) {
    // Right edge of slope one column per row: row y spans columns 0 .. y - 1, so the top row is
    // empty and each span stops short of its right end.
    Probe probe;
    const RasterVertex<Fixed, 1> triangle[3] = {vertexAt(0.0, 0.0), vertexAt(8.0, 8.0), vertexAt(0.0, 8.0)};
    fillTriangle(triangle, probe.target(), MarkAttribute{});
    std::set<std::pair<int, int>> expected;
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < y; ++x) expected.insert({x, y});
    EXPECT_EQ(probe.visited(), expected);
}

TEST(TriangleWalk, RowsAboveAndBelowTheTargetAreWalkedButNotDrawn) {
    Probe probe;
    const RasterVertex<Fixed, 1> triangle[3] = {vertexAt(0.0, -40.0), vertexAt(60.0, 70.0),
                                                vertexAt(0.0, 70.0)};
    fillTriangle(triangle, probe.target(), MarkAttribute{});
    EXPECT_EQ(probe.rows().size(), size_t(H));
    // The long edge is the vertical x = 0. The other edge has stepped 40 rows by its truncated
    // slope when it reaches row 0: x = 40 * trunc(60 * 65536 / 110) / 65536 = 21.8, so the span
    // ends before column 21.
    const auto visited = probe.visited();
    EXPECT_TRUE(visited.count({20, 0}));
    EXPECT_FALSE(visited.count({21, 0}));
}

TEST(Span, ClipsAtTheLeftBorderAfterTakingSlopesOverTheWholeSpan) {
    // Columns -3 to 4 with the attribute stepping 10 per column: columns 0..3 are drawn and
    // column 0 holds the start value plus three slopes. Either end order gives the same span.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Probe probe;
        auto a = spanEnd(-3.0, 1000.0), b = spanEnd(4.0, 1070.0);
        if (reversed) std::swap(a, b);
        drawSpan(probe.target(), 2, a, b, MarkAttribute{});
        EXPECT_EQ(probe.visited(), (std::set<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
        EXPECT_EQ(probe.pixels[2 * W + 0], 1u + 1030);
        EXPECT_EQ(probe.pixels[2 * W + 3], 1u + 1060);
    }
}

TEST(Span, RejectsAndClipsByColumnAndRow) {
    struct Case {
        const char* what;
        double left, right;
        int y;
        int firstColumn, lastColumn;  // drawn range, or -1 for none
    };
    const Case cases[] = {
        {"reaches past the right border", 60.0, 100.0, 3, 60, W - 1},
        {"both ends in one column", 5.2, 5.9, 3, -1, -1},
        {"entirely right of the target", 64.0, 90.0, 3, -1, -1},
        {"entirely left of the target", -20.0, -1.0, 3, -1, -1},
        {"-0.5 shifts to column -1", -0.5, 2.0, 3, 0, 1},
        {"row above the target", 2.0, 9.0, -1, -1, -1},
        {"row below the target", 2.0, 9.0, H, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        drawSpan(probe.target(), c.y, spanEnd(c.left, 0.0), spanEnd(c.right, 0.0), MarkAttribute{});
        std::set<std::pair<int, int>> expected;
        for (int x = c.firstColumn; c.firstColumn >= 0 && x <= c.lastColumn; ++x) expected.insert({x, c.y});
        EXPECT_EQ(probe.visited(), expected);
    }
}

TEST(Span, DepthTestIsStrictAndAddsTheBias) {
    Probe probe;
    SpanTarget target = probe.target();
    target.bias = 3.0f;
    probe.depth[1 * W + 0] = 0.1f + 3.0f;  // equal to 1/z + bias: kept
    probe.depth[1 * W + 1] = 3.05f;        // farther: replaced
    drawSpan(target, 1, spanEnd(0.0, 7.0), spanEnd(2.0, 7.0), MarkAttribute{});
    EXPECT_EQ(probe.pixels[1 * W + 0], 0u);
    EXPECT_EQ(probe.pixels[1 * W + 1], 8u);
    EXPECT_FLOAT_EQ(probe.depth[1 * W + 1], 0.1f + 3.0f);
}
