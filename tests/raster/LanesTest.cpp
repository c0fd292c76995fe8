#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include "RasterTestScene.h"
#include "core/PixelOps.h"
#include "engine/Sprite.h"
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
