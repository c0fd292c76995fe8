/*
 * Tests the two polygon methods that read two textures, and the builder of the gradient map that
 * one of them takes as its first texture. For the bump method, uv picks a gradient word and uv2,
 * shifted by that gradient, picks the environment texel; the other method adds the texels found by
 * uv and uv2. The map builder is checked word by word first, then its output is fed to the bump
 * method. Most lookups use a texture whose texels hold their own row and column, so a pixel tells
 * which texel was read.
 */
#include <gtest/gtest.h>
#include <memory>
#include "RasterTestScene.h"
#include "engine/RenderPolygon.h"
#include "raster/BumpGradientMap.h"

namespace {

enum class Slot { Bump, Added };

void draw(TestScene& scene, Slot slot, RenderPolygon& polygon) {
    if (slot == Slot::Bump) scene.driver.drawBumpEnvironment(&polygon, &scene.target, 0);
    else scene.driver.drawTwoTexturesAdded(&polygon, &scene.target, 0);
}

// A triangle over the top-left of the screen; clockwise on screen (y down) unless reversed.
void place(TestTriangle& t, bool counterClockwise) {
    // Exchanging vertices 1 and 2 turns the winding round but covers the same area, so pixel (20,
    // 20) is inside either way and only culling can keep it empty.
    t.at(0, 0, 0).at(counterClockwise ? 2 : 1, 300, 0).at(counterClockwise ? 1 : 2, 0, 200);
}

// Heights in the blue byte; everything else of the word must be ignored.
std::unique_ptr<Bitmap> heightsWith(uint32_t base) { return makeSolid(256, 256, 0xABCDEF00u | base); }

}  // namespace

TEST(TwoTextures, CullBackFacesAndBlendedPolygons) {
    // Zero gradients shift nothing and add nothing, so both methods must give the environment
    // colour and one expected value serves for both.
    auto gradients = makeSolid(256, 256, 0);
    auto environment = makeSolid(256, 256, 0x00445566);
    struct Case {
        bool counterClockwise;
        int32_t flags;
        bool drawn;
    };
    // kBlendedBit alone decides: with it the polygon is skipped whatever the mode, and
    // kBlendAdditive without it still draws.
    const Case cases[] = {{false, 0, true},
                          {true, 0, false},
                          {false, kBlendedBit, false},
                          {false, kBlendedBit | kBlendAdditive, false},
                          {false, kBlendAdditive, true}};
    for (Slot slot : {Slot::Bump, Slot::Added}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "slot " << int(slot) << " ccw " << c.counterClockwise << " flags " << c.flags);
            TestScene scene;
            TestTriangle t;
            place(t, c.counterClockwise);
            t.polygon.blendFlags = c.flags;
            t.polygon.texture = gradients.get();
            t.polygon.texture2 = environment.get();
            draw(scene, slot, t.polygon);
            EXPECT_EQ(scene.pixel(20, 20) == 0x00445566u, c.drawn);
            EXPECT_EQ(scene.depth(20, 20) > 0.0f, c.drawn);
        }
    }
}

TEST(BumpGradientMap, CentralDifferencesPackedWithTheBorrow) {
    struct Case {
        const char* what;
        void (*shape)(Bitmap&);
        int row, column;
        uint32_t word;
    };
    // Static, so that the lambdas in the table can use it without a capture; a lambda with a
    // capture would not convert to the plain function pointer in Case.
    static auto cell = [](Bitmap& b, int r, int c) -> uint32_t& { return b.pixels[r * 256 + c]; };
    // Each gradient is half the difference of the two neighbours, cut toward zero: (0 - 7) / 2
    // gives -3, stored as 0xFD. The word is gx * 65536 + gy with only bits 0-7 and 16-23 kept, so
    // a negative gy takes one from gx: 0 and -3 give 0x00FF00FD. Neighbours wrap, so column 0 has
    // column 255 on its left.
    const Case cases[] = {
        {"flat", [](Bitmap&) {}, 40, 40, 0x00000000},
        {"left 10, right 20",
         [](Bitmap& b) {
             cell(b, 40, 39) |= 10;
             cell(b, 40, 41) |= 20;
         },
         40, 40, 0x00050000},
        {"below darker by 6: gy = -3 borrows from gx", [](Bitmap& b) { cell(b, 39, 40) |= 6; }, 40, 40,
         0x00FF00FD},
        {"right darker by 7: gx = -3", [](Bitmap& b) { cell(b, 40, 39) |= 7; }, 40, 40, 0x00FD0000},
        {"wraps at the left border", [](Bitmap& b) { cell(b, 0, 255) |= 30; }, 0, 0, 0x00F10000},
        {"wraps at the top border", [](Bitmap& b) { cell(b, 1, 0) |= 30; }, 0, 0, 0x0000000F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto heights = heightsWith(0);
        c.shape(*heights);
        std::unique_ptr<Bitmap> map(makeBumpGradientMap(heights.get()));
        ASSERT_EQ(map->width, 256);
        ASSERT_EQ(map->height, 256);
        EXPECT_EQ(map->pixels[c.row * 256 + c.column], c.word)
            << std::hex << map->pixels[c.row * 256 + c.column];
    }
}

TEST(BumpEnvironment, GradientsDisplaceTheEnvironmentLookup) {
    auto environment = makeAddressTexture();
    struct Case {
        const char* what;
        uint32_t gradient;
        float s, t;
        uint32_t column, row;
    };
    // A gradient unit moves the lookup by five texels, modulo 256: 250 + 5 * 3 = 265 gives column
    // 9. Bytes need no sign extension, since 5 * 256 is a multiple of 256: 0xFE acts as -2, and 5
    // + 5 * 254 = 1275 gives row 251. In the last case the borrowed 0xFF acts as -1 and moves the
    // column from 100 to 95.
    const Case cases[] = {
        {"flat map: uv2 alone", 0x00000000, 17, 33, 17, 33},
        {"gx 3 from s = 250 wraps to column 9", 0x00030000, 250, 10, 9, 10},
        {"gy -2 as byte 0xFE moves up 10 rows", 0x000000FE, 0, 5, 0, 251},
        {"a real map word: gy -3 with its borrow", 0x00FF00FD, 100, 100, (100 + 5 * 255) & 255,
         (100 + 5 * 253) & 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        auto gradients = makeSolid(256, 256, c.gradient);
        TestTriangle t;
        place(t, false);
        // All three vertices share one uv2, so the lookup is constant over the triangle and the
        // pixel read back does not depend on interpolation.
        for (int i = 0; i < 3; ++i) t.uv(i, 7, 7).uv2(i, c.s, c.t);
        t.polygon.texture = gradients.get();
        t.polygon.texture2 = environment.get();
        scene.driver.drawBumpEnvironment(&t.polygon, &scene.target, 0);
        EXPECT_EQ(scene.pixel(20, 20), c.row << 8 | c.column);
    }
}

TEST(BumpEnvironment, FlatHeightsShowTheEnvironmentMappedByUv2) {
    auto heights = heightsWith(90);
    std::unique_ptr<Bitmap> gradients(makeBumpGradientMap(heights.get()));
    auto environment = makeAddressTexture();
    TestScene scene;
    TestTriangle t;
    t.at(0, 0, 0).at(1, 256, 0).at(2, 0, 256);
    // uv2 equals the screen position at each vertex, so pixel (x, y) must show the texel at column
    // x, row y, as long as the flat map shifts nothing.
    t.uv2(0, 0, 0).uv2(1, 256, 0).uv2(2, 0, 256);
    t.polygon.texture = gradients.get();
    t.polygon.texture2 = environment.get();
    scene.driver.drawBumpEnvironment(&t.polygon, &scene.target, 0);
    for (auto [x, y] : {std::pair{3, 5}, std::pair{120, 60}, std::pair{10, 200}})
        EXPECT_EQ(scene.pixel(x, y), uint32_t(y) << 8 | uint32_t(x));
}

TEST(TwoTexturesAdded, AddsBothTexelsWithSaturationAndStoresDepth) {
    auto first = makeAddressTexture(0x00F00000);
    auto second = makeSolid(256, 256, 0x00201020);
    // The white background would stay white under any addition, so the expected colour can only
    // come from replacing it.
    TestScene scene(0x00FFFFFF);
    TestTriangle t;
    t.at(0, 0, 0).at(1, 256, 0).at(2, 0, 256);
    t.uv(0, 0, 0).uv(1, 256, 0).uv(2, 0, 256);
    t.polygon.texture = first.get();
    t.polygon.texture2 = second.get();
    scene.driver.drawTwoTexturesAdded(&t.polygon, &scene.target, 0);
    // texel 0x00F00000 | 5 << 8 | 9 plus 0x00201020, red saturated; the old pixel plays no part.
    EXPECT_EQ(scene.pixel(9, 5), 0x00FF1529u);
    // With a bias of 0 the stored depth is plain 1/z, here for z = 512, the depth the vertices
    // have when at() is given none.
    EXPECT_FLOAT_EQ(scene.depth(9, 5), 1.0f / 512.0f);
}
