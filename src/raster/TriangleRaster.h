#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "raster/FixedPoint.h"

// The scan-line machinery every triangle filler shares: vertex order, edge walk and span
// routine, written once. A filler differs only in the values it interpolates and in its pixel
// rule, which it hands in as a small functor; the walk and the span loop are instantiated per
// rule, so the inner loop holds the rule's few statements and no call.
//
// The attributes are N values besides x and 1/z, stepped either as 16.16 (Attr = Fixed) or as
// floats (Attr = float). A pixel rule is a functor
//   void operator()(uint32_t& pixel, float& depth, float d, const Interpolants<Attr, N>& at)
// called for each pixel whose depth value d = 1/z + bias is strictly greater than the stored
// one; it decides whether it writes the pixel and whether it stores d.

// Where spans land: the target's pixels and the driver's depth cells share one index,
// y * width + x. bias is the frame counter as a float, added to every 1/z.
struct SpanTarget {
    uint32_t* pixels;
    float* depth;
    int32_t width;
    int32_t height;
    float bias;
};

// The values stepped along edges and spans: 1/z and the rule's attributes.
template <class Attr, int N>
struct Interpolants {
    float w;
    std::array<Attr, N> a;
};

// Slopes: 16.16 values divide in integers, truncating toward zero (C++ '/' does exactly that);
// float values divide in float.
inline Fixed slopeOver(Fixed delta, int64_t count) { return divideTruncating(delta, count); }
inline float slopeOver(float delta, int64_t count) { return delta / static_cast<float>(count); }

template <class Attr, int N>
Interpolants<Attr, N> slopeBetween(const Interpolants<Attr, N>& from, const Interpolants<Attr, N>& to,
                                   int64_t count) {
    Interpolants<Attr, N> s;
    s.w = slopeOver(to.w - from.w, count);
    for (int i = 0; i < N; ++i) s.a[i] = slopeOver(to.a[i] - from.a[i], count);
    return s;
}

template <class Attr, int N>
void addSlope(Interpolants<Attr, N>& v, const Interpolants<Attr, N>& slope) {
    v.w += slope.w;
    for (int i = 0; i < N; ++i) v.a[i] += slope.a[i];
}

// A projected vertex as the walk takes it: screen position, 1/z and the rule's attributes, the
// 16.16 ones already converted (toFixed), and the position as the walk uses it: fixedX =
// toFixed(x), row = truncToInt(y).
template <class Attr, int N>
struct RasterVertex {
    double x;
    double y;
    Interpolants<Attr, N> values;
    Fixed fixedX;
    int32_t row;
};

// One end of a span, or the current point of an edge: 16.16 x and the interpolants.
template <class Attr, int N>
struct EdgePoint {
    Fixed x;
    Interpolants<Attr, N> values;
};

// A rule may also draw whole runs of four pixels at once: a member
//   int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
//                 Interpolants<Attr, N>& at, const Interpolants<Attr, N>& slope, float bias) const
// draws from column x on, exactly as the per-pixel loop would, and returns the column where the
// loop takes over (at stepped up to it).
// Shorter spans keep to the plain loop, where the quads' set-up would not pay.
constexpr int64_t kQuadSpan = 8;
template <class Rule, class = void>
struct HasQuads : std::false_type {};
template <class Rule>
struct HasQuads<Rule, std::void_t<decltype(&Rule::quads)>> : std::true_type {};

// A rule may also draw a span of up to kShortSpan pixels as one masked operation, without a
// branch per pixel: a member
//   void shortSpan(uint32_t* pixels, float* depth, int64_t count, float w, float dw, float bias) const
// draws pixels[0 .. count - 1] as the per-pixel loop would (w stepped by dw one pixel after the
// other), reading and writing back all kShortSpan cells of both buffers.
constexpr int64_t kShortSpan = 4;
template <class Rule, class = void>
struct HasShortSpan : std::false_type {};
template <class Rule>
struct HasShortSpan<Rule, std::void_t<decltype(&Rule::shortSpan)>> : std::true_type {};

// The span routine: the row y from end a to end b. Columns come from the arithmetic shift, the
// span covers left up to but excluding right, and the per-pixel slopes are taken over the whole
// span before it is clipped, so a clipped span shows exactly the pixels the unclipped one would.
// Always inlined into the walk: the span's ends stay in registers, and the compiler would
// otherwise give up inlining once a rule brings its quads. The quads themselves stay a call of
// their own, made only for spans of kQuadSpan pixels or more, so the short spans' loop is not
// crowded by their code.
template <class Rule, class Attr, int N>
[[gnu::always_inline]] inline void drawSpan(const SpanTarget& target, int32_t y, EdgePoint<Attr, N> a,
                                            EdgePoint<Attr, N> b, const Rule& rule) {
    if (y < 0 || y >= target.height) return;
    int64_t left = fixedToInt(a.x);
    int64_t right = fixedToInt(b.x);
    if (left == right) return;
    if (right < left) {
        std::swap(a, b);
        std::swap(left, right);
    }
    if (right < 0 || left >= target.width) return;

    const int64_t length = right - left;
    const Interpolants<Attr, N> slope = slopeBetween(a.values, b.values, length);
    Interpolants<Attr, N> at = a.values;
    if (right > target.width) right = target.width;
    if (left < 0) {
        // Jump to column 0 as if the hidden columns had been stepped (|slope * skip| stays
        // below |end - start| because skip < length, so nothing overflows).
        const int64_t skip = -left;
        at.w += slope.w * static_cast<float>(skip);
        for (int i = 0; i < N; ++i) at.a[i] += slope.a[i] * static_cast<Attr>(skip);
        left = 0;
    }

    const int64_t rowStart = static_cast<int64_t>(y) * target.width;
    uint32_t* pixels = target.pixels + rowStart;
    float* depth = target.depth + rowStart;
    const float bias = target.bias;
    int64_t x = left;
    if constexpr (HasQuads<Rule>::value) {
        if (right - left >= kQuadSpan) x = rule.quads(pixels, depth, left, right, at, slope, bias);
    }
    if constexpr (HasShortSpan<Rule>::value) {
        // The kShortSpan cells from x on must lie in the buffers (the rows after this one may hold
        // some of them: they are written back as they were).
        if (right - x <= kShortSpan && rowStart + x + kShortSpan <= int64_t(target.width) * target.height) {
            rule.shortSpan(pixels + x, depth + x, right - x, at.w, slope.w, bias);
            return;
        }
    }
    for (; x < right; ++x) {
        const float d = at.w + bias;
        if (d > depth[x]) rule(pixels[x], depth[x], d, at);
        addSlope(at, slope);
    }
}

// The vertex order by screen y: four compare-exchanges that swap only on a strictly smaller y,
// so equal rows keep the polygon's order (which decides which end of a flat edge the walk starts
// from). The exchanges' outcome depends only on which of the six ordered comparisons
// y[i] < y[j] hold, so it is looked up from those six bits instead of taken in four branches
// that a triangle's random orientation makes hard to guess. (The table is the exchanges run on
// each set of bits, also the sets no finite y gives, such as those with a NaN.)
struct VertexOrder {
    std::array<std::array<uint8_t, 3>, 64> byComparisons{};
    // The bit that holds y[i] < y[j], for i != j.
    static constexpr int bit(int i, int j) { return 2 * i + (j > i ? j - 1 : j); }
    constexpr VertexOrder() {
        for (int bits = 0; bits < 64; ++bits) {
            uint8_t order[3] = {0, 1, 2};
            auto exchangeIfAbove = [&](int first, int second) {
                if (bits >> bit(order[second], order[first]) & 1) {
                    const uint8_t t = order[first];
                    order[first] = order[second];
                    order[second] = t;
                }
            };
            exchangeIfAbove(0, 1);
            exchangeIfAbove(1, 2);
            exchangeIfAbove(0, 2);
            exchangeIfAbove(0, 1);
            byComparisons[size_t(bits)] = {order[0], order[1], order[2]};
        }
    }
};
inline constexpr VertexOrder kVertexOrder{};

// The set of comparisons y[i] < y[j] that orderByRow looks the order up from.
inline int rowComparisons(const double (&y)[3]) {
    int bits = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) bits |= int(y[i] < y[j]) << VertexOrder::bit(i, j);
    return bits;
}

// The three vertex indices from the top row down, as the four exchanges leave them.
inline const std::array<uint8_t, 3>& orderByRow(const double (&y)[3]) {
    return kVertexOrder.byComparisons[size_t(rowComparisons(y))];
}

// Fills the triangle: sort by screen y, walk the upper and long edges, then the lower and long
// edges, one span per row. There is no sub-pixel prestep: the first row takes the vertex values
// as they are, and the bottom row itself is never drawn.
// kTargetTested: the caller has already left out the triangles wholly off the target (with the
// very test below), so the fill need not make it again.
template <bool kTargetTested = false, class Rule, class Attr, int N>
void fillInOrder(const RasterVertex<Attr, N> (&vertices)[3], const std::array<uint8_t, 3>& order,
                 const SpanTarget& target, const Rule& rule);

template <class Rule, class Attr, int N>
void fillTriangle(const RasterVertex<Attr, N> (&vertices)[3], const SpanTarget& target, const Rule& rule) {
    const double y[3] = {vertices[0].y, vertices[1].y, vertices[2].y};
    fillInOrder(vertices, orderByRow(y), target, rule);
}

// The fill from the vertex order on, for callers that ordered the vertices themselves, several
// triangles at a time (raster/Lanes.h).
template <bool kTargetTested, class Rule, class Attr, int N>
void fillInOrder(const RasterVertex<Attr, N> (&vertices)[3], const std::array<uint8_t, 3>& order,
                 const SpanTarget& target, const Rule& rule) {
    EdgePoint<Attr, N> corner[3];
    int32_t row[3];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex<Attr, N>& v = vertices[order[i]];
        corner[i] = {v.fixedX, v.values};
        row[i] = v.row;
    }

    // Nothing of a triangle wholly above, below, left or right of the target is drawn: rows
    // run from row[0] up to row[2], and every edge point lies between its two corners (each
    // slope is truncated, so a walk never overshoots), so no span reaches the target. Such a
    // triangle is left at once.
    if constexpr (!kTargetTested) {
        if (row[2] <= 0 || row[0] >= target.height) return;
        const Fixed minX = std::min({corner[0].x, corner[1].x, corner[2].x});
        const Fixed maxX = std::max({corner[0].x, corner[1].x, corner[2].x});
        if (fixedToInt(maxX) < 0 || fixedToInt(minX) >= target.width) return;
    }

    struct Edge {
        EdgePoint<Attr, N> at;
        EdgePoint<Attr, N> slope;
        void step() {
            at.x += slope.x;
            addSlope(at.values, slope.values);
        }
    };
    // An edge over a single row is drawn at its first point only: its step after that row is
    // never read, so its slopes (divisions all) are left at zero.
    auto makeEdge = [&](int from, int to) {
        Edge e{corner[from], {0, {}}};
        const int64_t rows = int64_t(row[to]) - row[from];
        if (rows > 1)
            e.slope = {slopeOver(corner[to].x - corner[from].x, rows),
                       slopeBetween(corner[from].values, corner[to].values, rows)};
        return e;
    };
    Edge upper = makeEdge(0, 1);
    Edge longEdge = makeEdge(0, 2);
    Edge lower = makeEdge(1, 2);

    // Rows above the target are still stepped one by one, so the edges reach row 0 with the
    // values a plain walk gives them; rows below it can be dropped, nothing there is drawn.
    auto walk = [&](Edge& shortEdge, int32_t from, int32_t to) {
        for (int32_t y = from; y < to && y < target.height; ++y) {
            if (y >= 0) drawSpan(target, y, shortEdge.at, longEdge.at, rule);
            shortEdge.step();
            longEdge.step();
        }
    };
    walk(upper, row[0], row[1]);
    walk(lower, row[1], row[2]);
}
