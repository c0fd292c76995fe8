/*
 * Checks how the driver places, clips, hides and blends sprites, by drawing them into a fresh
 * scene and then counting changed pixels or reading single ones. Expected sizes follow from size *
 * target width / z, cut to whole pixels. A sprite is tested against the depth buffer at its centre
 * alone, so several tests prepare that one cell, or draw a triangle over it, before the sprite.
 * The last test draws the same random sprites through two drivers, one of which keeps sprite
 * blocks, and wants equal pictures.
 */
#include <gtest/gtest.h>
#include <random>
#include <set>
#include "RasterTestScene.h"
#include "core/PixelOps.h"
#include "engine/Sprite.h"

namespace {

struct Drawn {
    int count = 0;
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
};

// Counts by difference from the background, so a sprite is seen only where it changes the pixel.
// The tests therefore use images with non-zero texels over a target filled with 0.
Drawn drawnArea(const TestScene& scene, uint32_t background) {
    Drawn d;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (scene.pixel(x, y) != background) {
                ++d.count;
                d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x);
                d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
            }
    return d;
}

}  // namespace

TEST(Sprite, SizeDistanceAndBorderRules) {
    auto image = makeSolid(64, 64, 0x00010101);
    struct Case {
        const char* what;
        double x, y, z, size;
        int count;
    };
    // The centre decides whether anything is drawn. At z = 10, x = 5 puts it at 256 + 256 = 512,
    // one past the last column, and the sprite is dropped although its left columns would still
    // fit. At x = 4.99 it is on column 511, the 5-pixel sprite starts at 511 - 2 = 509, and
    // columns 509 to 511 remain.
    const Case cases[] = {
        {"z = 1.9 is too near", 0, 0, 1.9, 0.1, 0},
        {"z = 2 is drawn, 25 x 25", 0, 0, 2.0, 0.1, 25 * 25},
        {"0.1 at z = 10 is 5 x 5", 0, 0, 10, 0.1, 25},
        {"0.1 at z = 30 is 1 x 1: too small", 0, 0, 30, 0.1, 0},
        {"behind the camera", 0, 0, -1, 0.1, 0},
        {"centre one pixel right of the last column", 5, 0, 10, 0.1, 0},
        {"centre on the last column: the left half shows", 4.99, 0, 10, 0.1, 3 * 5},
        {"centre below the last row", 0, -2.5, 10, 0.1, 0},
        {"centre on the top row: the bottom half shows", 0, 2.5, 10, 0.1, 5 * 3},
        {"centre on the first column: the right half shows", -5.0, 0, 10, 0.1, 3 * 5},
        {"centre on the last row: the top half shows", 0, -2.49, 10, 0.1, 5 * 3},
        {"centre one column left of the first", -5.03, 0, 10, 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        Sprite sprite(image.get(), c.size, c.size);
        sprite.position = Vector(c.x, c.y, c.z);
        scene.driver.drawSprite(&sprite, &scene.target, 0);
        EXPECT_EQ(drawnArea(scene, 0).count, c.count);
        EXPECT_EQ(scene.driver.depthBuffer.at(kW / 2, kH / 2), 0.0f) << "sprites never write depth";
    }
}

TEST(Sprite, DepthSampleAtTheCentreHidesOrShowsTheWholeSprite) {
    auto image = makeSolid(64, 64, 0x00010101);
    struct Case {
        const char* what;
        float stored;
        int32_t bias;
        bool drawn;
    };
    // The sprite at z = 8 has depth 0.125 + bias, exact in float and double.
    const Case cases[] = {
        {"nearer surface at the centre", 0.2f, 0, false},
        {"equal value lets it through", 0.125f, 0, true},
        {"farther surface", 0.05f, 0, true},
        {"a later frame's bias", 0.2f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        // Only the centre cell is set. The sprite is 0.1 * 512 / 8 = 6.4, so 6 pixels wide, and
        // the count must be all 36 or none, which shows that this one cell speaks for the whole
        // sprite.
        scene.driver.depthBuffer.at(kW / 2, kH / 2) = c.stored;
        Sprite sprite(image.get(), 0.1, 0.1);
        sprite.position = Vector(0, 0, 8);
        scene.driver.drawSprite(&sprite, &scene.target, c.bias);
        EXPECT_EQ(drawnArea(scene, 0).count, c.drawn ? 6 * 6 : 0);
    }
}

// A sprite reads no depth while the buffer is still clear; a triangle drawn since the clear
// must still hide it, and the next clear must show it again.
TEST(Sprite, SurfacesDrawnSinceTheLastClearHideIt) {
    auto image = makeSolid(64, 64, 0x00010101);
    TestScene scene;
    TestTriangle cover;
    cover.at(0, 200, 100, 4.0).at(1, 320, 100, 4.0).at(2, 256, 160, 4.0);
    cover.polygon.colour = 0x00500000;
    Sprite sprite(image.get(), 0.1, 0.1);
    sprite.position = Vector(0, 0, 8);

    scene.driver.drawFlat(&cover.polygon, &scene.target, 0);
    // The triangle at z = 4 stores 1/4, which is greater and so nearer than the sprite's 1/8.
    ASSERT_GT(scene.depth(kW / 2, kH / 2), 0.125f);
    const int covered = scene.countPixelsNot(0);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    EXPECT_EQ(scene.countPixelsNot(0), covered) << "hidden behind the nearer triangle";
    // The sprite lies wholly inside the triangle, so adding it there would leave the count of
    // non-zero pixels as it was. Counting the pixels that differ from the triangle's exact colour
    // catches that.
    EXPECT_EQ(scene.countPixelsNot(0x00500000), kW * kH - covered);

    // Depth and colour are reset separately: the first lets the sprite through, the second removes
    // the triangle from the count.
    scene.driver.clearDepth();
    scene.fill(0);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    EXPECT_EQ(scene.countPixelsNot(0), 6 * 6) << "drawn whole once the depth is cleared";
}

TEST(Sprite, ClippedAtTheLeftSamplesTheRightImageColumns) {
    // Image columns numbered in the blue byte; 64 wide, drawn 32 wide: two image columns per
    // screen column.
    auto image = std::make_unique<Bitmap>(64, 64);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) image->pixels[r * 64 + c] = uint32_t(c);
    TestScene scene;
    Sprite sprite(image.get(), 0.625, 0.625);  // 0.625 * 512 / 10 = 32 pixels
    // Centre X = 6, so the top-left corner is at ix = 6 - 16 = -10.
    sprite.position = Vector((6 - 256) * 10.0 / 512, 0, 10);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    // du is two image columns: image column du * 10 >> 16 = 20 lands in screen column 0.
    EXPECT_EQ(scene.pixel(0, kH / 2), 20u);
    EXPECT_EQ(scene.pixel(1, kH / 2), 22u);
    // The sprite covers screen columns -10 to 21, so column 21 is its last and shows image column
    // 20 + 21 * 2 = 62; column 22 keeps the background.
    EXPECT_EQ(scene.pixel(21, kH / 2), 62u);
    EXPECT_EQ(scene.pixel(22, kH / 2), 0u);
}

TEST(Sprite, OverlappingSpritesAddUpAndSaturate) {
    auto image = makeSolid(256, 256, 0x80604020);
    TestScene scene;
    Sprite sprite(image.get(), 0.1, 0.1);
    sprite.position = Vector(0, 0, 10);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    EXPECT_EQ(scene.pixel(kW / 2, kH / 2), 0x80604020u);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    scene.driver.drawSprite(&sprite, &scene.target, 0);
    // Each byte saturates by itself, without a carry into its neighbour: 3 * 0x80 and 3 * 0x60
    // stop at 0xFF, while 3 * 0x40 = 0xC0 and 3 * 0x20 = 0x60 still fit.
    EXPECT_EQ(scene.pixel(kW / 2, kH / 2), 0xFFFFC060u);
}

TEST(Sprite, OnlyImagesOf256Or64ColumnsAreDrawn) {
    for (int width : {64, 128, 256, 32}) {
        SCOPED_TRACE(width);
        auto image = makeSolid(width, 64, 0x00010101);
        TestScene scene;
        Sprite sprite(image.get(), 0.1, 0.1);
        sprite.position = Vector(0, 0, 10);
        scene.driver.drawSprite(&sprite, &scene.target, 0);
        EXPECT_EQ(drawnArea(scene, 0).count, (width == 64 || width == 256) ? 25 : 0);
    }
}

TEST(Sprite, NarrowTargetsDrawOneWhiteDotWhereTheDepthIsNotLessThanZ) {
    Bitmap small(100, 50);
    NewRenderDriver driver(&small);
    auto image = makeSolid(64, 64, 0x00010101);
    Sprite sprite(image.get(), 0.5, 0.5);
    sprite.position = Vector(1, 1, 10);  // centre (10 + 50, -10 + 25)
    // On this 100-pixel-wide target the stored value is compared with z itself, not with 1/z: 9 is
    // less than 10 and hides the dot, 10 is equal and lets it through.
    for (float stored : {9.0f, 10.0f}) {
        std::fill_n(small.pixels, 100 * 50, 0u);
        driver.depthBuffer.at(60, 15) = stored;
        driver.drawSprite(&sprite, &small, 0);
        EXPECT_EQ(small.pixels[15 * 100 + 60], stored >= 10.0f ? 0x00FFFFFFu : 0u) << stored;
        int others = 0;
        for (int i = 0; i < 100 * 50; ++i) others += i != 15 * 100 + 60 && small.pixels[i] != 0;
        EXPECT_EQ(others, 0);
    }
}

TEST(Sprite, KeptBlocksDrawWhatTheImageRowsDraw) {
    // Two flares of one size with different words (so a block kept for one is never the
    // other's), a 256-wide one, sprites from 2 to about 150 pixels, square and not, cut by
    // every edge, many sizes sharing a slot, on a background that saturates some bytes; kept
    // blocks on each row path against the plain rows.
    const pixelops::RowPath before = pixelops::activeRowPath();
    for (pixelops::RowPath path : {pixelops::RowPath::Sse2, pixelops::RowPath::Avx2}) {
        if (!pixelops::rowPathAvailable(path)) continue;
        SCOPED_TRACE(pixelops::rowPathName(path));
        std::mt19937 random(33);
        auto noise = [&](int32_t w) {
            auto image = std::make_unique<Bitmap>(w, w);
            // The mask holds each byte to 0x7F at most. A first sprite can then overflow only the
            // background's 0xC0 byte (0xC0 + 0x7F = 0x13F); the other bytes saturate only as
            // sprites pile up.
            for (int32_t i = 0; i < w * w; ++i) image->pixels[i] = uint32_t(random()) & 0x7F7F7F7Fu;
            return image;
        };
        std::unique_ptr<Bitmap> images[] = {noise(64), noise(64), noise(256)};
        TestScene plain(0x30C01080u), kept(0x30C01080u);
        kept.driver.keepSpriteBlocks();
        std::uniform_real_distribution<double> across(-60.0, kW + 60.0), down(-60.0, kH + 60.0),
            depth(2.0, 60.0), size(0.02, 0.6);
        for (int n = 0; n < 3000; ++n) {
            Bitmap* image = images[random() % 3].get();
            const double sx = size(random);
            Sprite sprite(image, sx, random() % 4 == 0 ? size(random) : sx);
            sprite.position = cameraPointAt(across(random), down(random), depth(random));
            // Every fourth sprite 60 or 13 pixels square, in turn: the two share a slot, so the
            // small one's rows land where the large one's words were.
            if (n % 4 == 0) {
                // At z = 10 the side comes out as 60.5 or 13.5 pixels before it is cut to 60 or
                // 13. The half pixel keeps rounding errors from tipping the size to the next whole
                // number.
                const double side = ((n / 4) % 2 ? 13.5 : 60.5) * 10.0 / kW;
                sprite = Sprite(images[0].get(), side, side);
                sprite.position = cameraPointAt(across(random), down(random), 10.0);
            }
            // The row path is a shared setting, not one per driver, so it is switched before each
            // draw. The plain driver stays on Sse2, which makes it the same reference for both
            // paths.
            pixelops::useRowPath(path);
            kept.driver.drawSprite(&sprite, &kept.target, 0);
            pixelops::useRowPath(pixelops::RowPath::Sse2);
            plain.driver.drawSprite(&sprite, &plain.target, 0);
        }
        // Without this, the comparison below would also pass if neither driver had drawn anything.
        ASSERT_GT(plain.countPixelsNot(0x30C01080u), kW * kH / 2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(kept.pixel(x, y), plain.pixel(x, y)) << "at " << x << ", " << y;
    }
    pixelops::useRowPath(before);
}
