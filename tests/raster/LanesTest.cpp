#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include "RasterTestScene.h"
#include "core/PixelOps.h"
#include "engine/Sprite.h"
#include "raster/FlatRules.h"
#include "raster/Lanes.h"

namespace {

using pixelops::RowPath;

// Sprites around every edge of the early test: on and beside the product limits, at the
// nearest depth, behind the camera, and NaN or infinite in each coordinate, then a cloud of
// random ones; 8 * 13 + 5, so both forms also run their plain tails.
std::vector<Vertex> edgeAndRandomPoints() {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const double cx = (kW / 2 + 2) / double(kW), cy = (kH / 2 + 2) / double(kW);
    std::vector<Vector> p = {
        {0, 0, 2.0},           {0, 0, std::nextafter(2.0, 0.0)}, {0, 0, -0.05},     {0, 0, -1},
        {cx * 10, 0, 10},      {-cx * 10, 0, 10},                {std::nextafter(cx * 10, 0.0), 0, 10},
        {0, cy * 10, 10},      {0, -cy * 10, 10},                {0, std::nextafter(-cy * 10, 0.0), 10},
        {nan, 0, 10},          {0, nan, 10},                     {0, 0, nan},       {inf, 0, 10},
        {0, -inf, 10},         {0, 0, inf},                      {-0.0, -0.0, 2.0}, {1e308, 1e308, 1e308},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(-40.0, 40.0), deep(-5.0, 30.0);
    while (p.size() < 8 * 13 + 5) {
        const double x = across(random), y = across(random) / 2, z = deep(random);
        p.push_back(Vector(x, y, z));
    }
    std::vector<Vertex> v(p.size());
    for (size_t i = 0; i < p.size(); ++i) v[i].position = p[i];
    return v;
}

}  // namespace

TEST(Lanes, SpriteTestGivesTheSameSpritesInEveryForm) {
    std::vector<Vertex> points = edgeAndRandomPoints();
    std::vector<const Vertex*> at;
    for (const Vertex& v : points) at.push_back(&v);
    const lanes::SpriteBounds b{double(kW), double(kW / 2 + 2), double(kH / 2 + 2), 2.0};
    for (int32_t count : {0, 3, 8, int32_t(at.size())}) {
        std::vector<int32_t> reference(at.size()), sse2(at.size()), avx2(at.size());
        reference.resize(size_t(lanes::seenSpritesReference(at.data(), count, b, reference.data())));
        sse2.resize(size_t(lanes::seenSpritesSse2(at.data(), count, b, sse2.data())));
        EXPECT_EQ(sse2, reference) << count;
        if (pixelops::rowPathAvailable(RowPath::Avx2)) {
            avx2.resize(size_t(lanes::seenSpritesAvx2(at.data(), count, b, avx2.data())));
            EXPECT_EQ(avx2, reference) << count;
        }
    }
    // The edge cases land where the filler's own test puts them.
    std::vector<int32_t> kept(at.size());
    kept.resize(size_t(lanes::seenSpritesReference(at.data(), 18, b, kept.data())));
    EXPECT_EQ(kept, (std::vector<int32_t>{0, 6, 9, 10, 11, 12, 15, 16}));
}

// Flat shading's cosines in lanes keep the bits of the one-at-a-time shading, -dot(d, n
// normalised), for every count (so each form's tails run) and for the normals whose length is
// zero, subnormal, overflowing, infinite or not a number.
TEST(Lanes, ShadingCosinesKeepTheOneAtATimeBits) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    std::vector<Vector> n = {{0, 0, 0}, {1e-310, 0, 0}, {1e300, 1e300, 0}, {inf, 0, 1}, {0, nan, 1},
                             {-0.0, 0, 1}, {0.6, 0.8, 0}, {3, -4, 12}};
    std::vector<Vector> d = {{0, 0, -1}, {0.5, 0.5, 0.5}, {1, 0, 0},  {0, 0, 1},
                             {0, 1, 0},  {0, 0, -1},      {-1, 0, 0}, {0.2, 0.3, 0.9}};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> any(-2.0, 2.0);
    while (n.size() < 8 * 5 + 3) {
        n.push_back(Vector(any(random), any(random), any(random)));
        d.push_back(Vector(any(random), any(random), any(random)).normalise());
    }
    const size_t total = n.size();
    std::vector<double> nx, ny, nz, dx, dy, dz;
    for (size_t k = 0; k < total; ++k) {
        nx.push_back(n[k].x), ny.push_back(n[k].y), nz.push_back(n[k].z);
        dx.push_back(d[k].x), dy.push_back(d[k].y), dz.push_back(d[k].z);
    }
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int32_t count : {0, 1, 2, 3, 5, 7, int32_t(total)}) {
        std::vector<double> reference(total, 9.0), sse2(reference), avx2(reference);
        lanes::negatedUnitCosinesReference(reference.data(), nx.data(), ny.data(), nz.data(), dx.data(), dy.data(),
                                           dz.data(), count);
        lanes::negatedUnitCosinesSse2(sse2.data(), nx.data(), ny.data(), nz.data(), dx.data(), dy.data(), dz.data(),
                                      count);
        if (pixelops::rowPathAvailable(RowPath::Avx2))
            lanes::negatedUnitCosinesAvx2(avx2.data(), nx.data(), ny.data(), nz.data(), dx.data(), dy.data(),
                                          dz.data(), count);
        else
            avx2 = reference;
        for (size_t k = 0; k < total; ++k) {
            Vector unit = n[k];
            const double want = int32_t(k) < count ? -dot(d[k], unit.normalise()) : 9.0;  // nothing past count
            EXPECT_EQ(bits(reference[k]), bits(want)) << count << " " << k;
            EXPECT_EQ(bits(sse2[k]), bits(want)) << count << " " << k;
            EXPECT_EQ(bits(avx2[k]), bits(want)) << count << " " << k;
        }
    }
}

// The directions from the light to every point keep the bits of the one-at-a-time form, for the
// edge points above (NaN, infinities, squares that overflow) and a point on the light itself.
TEST(Lanes, UnitDirectionsKeepTheOneAtATimeBits) {
    std::vector<Vertex> points = edgeAndRandomPoints();
    const Vector light(0.0, 0.0, 1.0);
    points[5].position = light;
    std::vector<const Vertex*> at;
    for (const Vertex& v : points) at.push_back(&v);
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int32_t count : {0, 1, 3, 6, int32_t(at.size())}) {
        std::vector<Vector> reference(at.size()), sse2(at.size()), avx2(at.size());
        lanes::unitDirectionsReference(at.data(), count, light, reference.data());
        lanes::unitDirectionsSse2(at.data(), count, light, sse2.data());
        if (pixelops::rowPathAvailable(RowPath::Avx2)) lanes::unitDirectionsAvx2(at.data(), count, light, avx2.data());
        else avx2 = reference;
        for (int32_t i = 0; i < count; ++i) {
            Vector want = points[size_t(i)].position - light;
            want.normalise();
            for (const std::vector<Vector>* got : {&reference, &sse2, &avx2}) {
                const Vector& g = (*got)[size_t(i)];
                EXPECT_EQ(bits(g.x), bits(want.x)) << count << " " << i;
                EXPECT_EQ(bits(g.y), bits(want.y)) << count << " " << i;
                EXPECT_EQ(bits(g.z), bits(want.z)) << count << " " << i;
                EXPECT_EQ(g.w, 1.0) << count << " " << i;
            }
        }
    }
}

// drawSprites leaves out sprites before drawing them; what it draws must be every pixel the
// sprite-by-sprite loop draws, with the sprite left at the last point, on both paths.
TEST(Lanes, DrawSpritesDrawsWhatEachDrawSpriteDraws) {
    auto image = makeSolid(64, 64, 0x00030507);
    std::vector<Vertex> points = edgeAndRandomPoints();
    std::vector<const Vertex*> at;
    for (const Vertex& v : points) at.push_back(&v);
    const RowPath before = pixelops::activeRowPath();
    for (RowPath path : {RowPath::Sse2, RowPath::Avx2}) {
        if (!pixelops::useRowPath(path)) continue;
        SCOPED_TRACE(pixelops::rowPathName(path));
        TestScene one, all;
        Sprite a(image.get(), 0.4, 0.3), b(image.get(), 0.4, 0.3);
        for (const Vertex* v : at) {
            a.position = v->position;
            one.driver.drawSprite(&a, &one.target, 0);
        }
        all.driver.drawSprites(&b, at.data(), int32_t(at.size()), &all.target, 0);
        EXPECT_TRUE(std::equal(one.target.pixels, one.target.pixels + kW * kH, all.target.pixels));
        EXPECT_EQ(b.position.x, at.back()->position.x);
    }
    pixelops::useRowPath(before);
}

// Points on and beside every edge of the off-target test (rows 0, 1, H - 1 and H; columns
// -1/65536, 0, W - 1/65536 and W; far off), projected as a mesh projects them, and every
// triangle of three of them (degenerate ones too) in runs whose lengths leave tails.
TEST(Lanes, TriangleSetUpGivesTheFillsOrderAndOffTargetTest) {
    const double xs[] = {-1e6, -1.0 / 65536, -0.5 / 65536, 0.0, 100.25, kW - 1.0 / 65536, kW, kW + 3.0};
    const double ys[] = {-1e6, -0.5, 0.0, 0.99, 1.0, 77.5, kH - 0.01, kH, kH + 2.5};
    std::vector<double> x, y;
    std::vector<int64_t> fixedX;
    std::vector<int32_t> row;
    std::vector<float> w;
    for (double sx : xs)
        for (double sy : ys) {
            x.push_back(sx);
            y.push_back(sy);
            fixedX.push_back(toFixed(sx));
            row.push_back(truncToInt(sy));
            w.push_back(0.01f);
        }
    const int32_t points = int32_t(x.size());
    std::mt19937 random(3);
    std::vector<int32_t> corners;
    for (int t = 0; t < 64 * 40 + 7; ++t)
        for (int k = 0; k < 3; ++k) corners.push_back(int32_t(random() % uint32_t(points)));
    TriangleRun run;
    std::vector<ProjectedPoint> projected(x.size());
    for (size_t i = 0; i < x.size(); ++i) projected[i] = ProjectedPoint{x[i], y[i], fixedX[i], row[i], w[i]};
    run.points = projected.data();
    run.corners = corners.data();
    run.count = int32_t(corners.size() / 3);

    std::vector<uint8_t> reference(size_t(run.count)), sse2(reference), avx2(reference);
    lanes::triangleSetUpReference(run, kW, kH, reference.data());
    lanes::triangleSetUpSse2(run, kW, kH, sse2.data());
    EXPECT_EQ(sse2, reference);
    if (pixelops::rowPathAvailable(RowPath::Avx2)) {
        lanes::triangleSetUpAvx2(run, kW, kH, avx2.data());
        EXPECT_EQ(avx2, reference);
    }
    // The fill's own terms: rows and 16.16 columns of the corners in row order.
    int off = 0;
    for (int32_t t = 0; t < run.count; ++t) {
        const int32_t* c = run.corners + 3 * t;
        const double ty[3] = {y[size_t(c[0])], y[size_t(c[1])], y[size_t(c[2])]};
        const std::array<uint8_t, 3>& order = orderByRow(ty);
        const int32_t top = row[size_t(c[order[0]])], bottom = row[size_t(c[order[2]])];
        const int64_t minX = std::min({fixedX[size_t(c[0])], fixedX[size_t(c[1])], fixedX[size_t(c[2])]});
        const int64_t maxX = std::max({fixedX[size_t(c[0])], fixedX[size_t(c[1])], fixedX[size_t(c[2])]});
        const bool offTarget = bottom <= 0 || top >= kH || fixedToInt(maxX) < 0 || fixedToInt(minX) >= kW;
        off += offTarget;
        if (offTarget) EXPECT_EQ(reference[size_t(t)], lanes::kOffTarget) << t;
        else EXPECT_EQ(reference[size_t(t)], rowComparisons(ty)) << t;
    }
    EXPECT_GT(off, run.count / 10);
    EXPECT_LT(off, run.count * 9 / 10);
}

// The flat rule's short span against its per-pixel operator: every count the span routine hands
// it, over stored depths that pass, fail, tie (which fails) and hold NaN, with the cells past the
// span (which it reads and writes back) unchanged to the bit.
TEST(Lanes, FlatShortSpanDrawsWhatThePixelLoopDraws) {
    const float nan = std::nanf("");
    const float stored[][kShortSpan] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.25f + 1.0f, 0.2502f + 1.0f, nan},
        {-0.0f, 9.0f, 0.251f + 1.0f, 0.0f},
        {nan, nan, 0.0f, 1e30f},
    };
    const FlatOpaque rule{0x00ABCDEFu};
    for (int64_t count = 1; count <= kShortSpan; ++count)
        for (const auto& cells : stored)
            for (float dw : {0.0f, 1e-4f, -3e-5f}) {
                uint32_t loopPixels[kShortSpan], lanePixels[kShortSpan];
                float loopDepth[kShortSpan], laneDepth[kShortSpan];
                for (int k = 0; k < kShortSpan; ++k) {
                    loopPixels[k] = lanePixels[k] = 0x11000000u + uint32_t(k);
                    loopDepth[k] = laneDepth[k] = cells[k];
                }
                const float w = 0.25f, bias = 1.0f;
                FlatValues at{w, {}};
                for (int64_t x = 0; x < count; ++x, at.w += dw) {
                    const float d = at.w + bias;
                    if (d > loopDepth[x]) rule(loopPixels[x], loopDepth[x], d, at);
                }
                rule.shortSpan(lanePixels, laneDepth, count, w, dw, bias);
                EXPECT_EQ(0, std::memcmp(loopPixels, lanePixels, sizeof loopPixels)) << count;
                EXPECT_EQ(0, std::memcmp(loopDepth, laneDepth, sizeof loopDepth)) << count;
            }
}

TEST(Lanes, WholeCoordsKeepTheOneAtATimeBits) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.99f, 255.75f, -256.25f, 8388607.5f, -8388607.5f,
                            8388608.0f, -8388609.0f, 3e9f, -3e9f, 1e-40f, -1e-40f, inf, -inf, nan, -nan};
    const int n = int(sizeof(values) / sizeof(values[0]));
    // Every value in every one of the six places, beside its neighbours in the table.
    for (int first = 0; first < n; ++first) {
        float in[6], out[6];
        for (int k = 0; k < 6; ++k) in[k] = values[(first + k) % n];
        lanes::wholeCoords(in, out);
        for (int k = 0; k < 6; ++k) {
            const float expected = lanes::wholePart(in[k]);
            EXPECT_EQ(0, std::memcmp(&expected, &out[k], sizeof(float))) << in[k] << " in place " << k;
        }
    }
}
