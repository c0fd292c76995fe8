/*
 * Feeds screen-space triangles to the scene's driver and compares the pixels and depths left
 * behind with fixed values. A BlendCase row passes through drawCase, which builds the triangle and
 * picks the filler, and the test then reads the scene back. Picture and depth both live in the
 * TestScene, so the table test takes a new scene for each row, while the two tests after it draw
 * twice into one scene to show what the first draw does to the second.
 */
#include <gtest/gtest.h>
#include "RasterTestScene.h"
#include "engine/RenderPolygon.h"

// The pixel rules of drawFlat and drawTextured: one triangle over a known background, read back
// at one pixel inside it, together with whether the rule stored its depth.
namespace {

enum class Filler { Flat, Textured };

struct BlendCase {
    const char* what;
    Filler filler;
    int32_t flags;
    // The fraction is dropped before use, so 64.9 blends as 64 and 0.7 counts as 0. The test for 0
    // comes before the cut to 8 bits: 256 still blends, with weight 0 for the background, and
    // stores no depth.
    float transparency;
    uint32_t source;  // the colour, or the texel of a one-colour texture
    uint32_t background;
    uint32_t expected;
    bool storesDepth;
};

constexpr int32_t kAdd = kBlendedBit | kBlendAdditive;
constexpr int32_t kTransparent = kBlendedBit | kBlendTransparent;

// Both the colour and the texture are set whichever filler runs. A flat case may pass a null
// texture; a textured one needs a 256 x 256 bitmap that outlives the call. The background and
// expected fields are not read here.
void drawCase(TestScene& scene, const BlendCase& c, Bitmap* texture) {
    TestTriangle t;
    // Pixel (50, 50) lies inside this triangle and (400, 50) to the right of it. The constant z of
    // 8 makes repeated draws meet at equal depth.
    t.at(0, 10, 10, 8).at(1, 300, 10, 8).at(2, 10, 200, 8);
    t.polygon.blendFlags = c.flags;
    t.polygon.transparency = c.transparency;
    t.polygon.colour = c.source;
    t.polygon.texture = texture;
    if (c.filler == Filler::Flat) scene.driver.drawFlat(&t.polygon, &scene.target, 0);
    else scene.driver.drawTextured(&t.polygon, &scene.target, 0);
}

}  // namespace

TEST(FlatAndTextured, PixelRulesByBlendFlags) {
    // The transparent rows weigh the texel by 255 - m and the background by m, each product
    // shifted down 8 bits. For m = 64, red is 255 * 191 >> 8 = 0xBE and blue 255 * 64 >> 8 = 0x3F.
    // At m = 128 both are halved instead: the weights would give 0x7E, not 0x7F.
    const BlendCase cases[] = {
        {"flat opaque", Filler::Flat, 0, 0, 0x12345678, 0x00C01020, 0x12345678, true},
        {"flat: other bits without 0x4 stay opaque", Filler::Flat, 0x08 | 0x20, 0, 0x00112233, 0x00C01020,
         0x00112233, true},
        {"flat additive", Filler::Flat, kAdd, 0, 0x00808080, 0x00C01020, 0x00FF90A0, false},
        {"flat additive saturates the top byte", Filler::Flat, kAdd, 0, 0x80000000, 0x90000000, 0xFF000000,
         false},
        {"flat has no transparent form", Filler::Flat, kTransparent, 64, 0x00808080, 0x00C01020, 0x00C01020,
         false},
        {"flat unknown kind 0x40", Filler::Flat, kBlendedBit | 0x40, 0, 0x00808080, 0x00C01020, 0x00C01020,
         false},
        {"textured opaque", Filler::Textured, 0, 0, 0x00ABCDEF, 0x00C01020, 0x00ABCDEF, true},
        {"textured additive", Filler::Textured, kAdd, 0, 0x00808080, 0x00C01020, 0x00FF90A0, false},
        {"transparent m = 64", Filler::Textured, kTransparent, 64.9f, 0x00FF0000, 0x000000FF, 0x00BE003F,
         false},
        {"transparent m = 127: halves", Filler::Textured, kTransparent, 127.5f, 0x00FF00FF, 0x00010101,
         0x007F007F, false},
        {"transparent m = 128: halves", Filler::Textured, kTransparent, 128.0f, 0x00FF00FF, 0x00010101,
         0x007F007F, false},
        {"transparent m = 0: the texel, depth stored", Filler::Textured, kTransparent, 0.7f, 0x00FF0000,
         0x000000FF, 0x00FF0000, true},
        {"transparent m = 1: all but opaque", Filler::Textured, kTransparent, 1.0f, 0x00FF0000, 0x000000FF,
         0x00FD0000, false},
        {"transparent m = 255: unchanged", Filler::Textured, kTransparent, 255.0f, 0x00FF0000, 0x000000FF,
         0x000000FF, false},
        {"transparent m = 256: low 8 bits, weights 0 and 255", Filler::Textured, kTransparent, 256.0f,
         0x00FF0000, 0x000000FF, 0x00FE0000, false},
        {"textured unknown kind 0x40", Filler::Textured, kBlendedBit | 0x40, 0, 0x00FF0000, 0x000000FF,
         0x000000FF, false},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(c.background);
        auto texture = makeSolid(256, 256, c.source);
        drawCase(scene, c, texture.get());
        EXPECT_EQ(scene.pixel(50, 50), c.expected) << std::hex << scene.pixel(50, 50);
        // A new scene's depth must read 0 here, so a positive value means this draw stored one.
        EXPECT_EQ(scene.depth(50, 50) > 0.0f, c.storesDepth);
        EXPECT_EQ(scene.pixel(400, 50), c.background) << "outside the triangle";
    }
}

TEST(FlatAndTextured, BlendedFormsDoNotHideEachOther) {
    TestScene scene(0x00C01020);
    const BlendCase add{"", Filler::Flat, kAdd, 0, 0x00808080, 0, 0, false};
    drawCase(scene, add, nullptr);
    drawCase(scene, add, nullptr);
    // The first pass gives 0x00FF90A0; the second is drawn at the same depth and takes green and
    // blue past 255, where they stop at 0xFF.
    EXPECT_EQ(scene.pixel(50, 50), 0x00FFFFFFu);
}

TEST(FlatAndTextured, OpaqueTexelIsNotReplacedAtTheSameDepthInTheSameFrame) {
    TestScene scene;
    auto first = makeSolid(256, 256, 0x00000011);
    auto second = makeSolid(256, 256, 0x00000022);
    const BlendCase opaque{"", Filler::Textured, 0, 0, 0, 0, 0, true};
    drawCase(scene, opaque, first.get());
    drawCase(scene, opaque, second.get());
    EXPECT_EQ(scene.pixel(50, 50), 0x00000011u);
}

TEST(Textured, MapsTexelsAffinelyWithWrap) {
    TestScene scene;
    auto texture = makeAddressTexture();
    // u runs with the screen column and v with the row, both offset: u = x + 290, v = y - 30.
    TestTriangle t;
    t.at(0, 0, 0).at(1, 256, 0).at(2, 0, 256);
    t.uv(0, 290, -30).uv(1, 546, -30).uv(2, 290, 226);
    t.polygon.texture = texture.get();
    scene.driver.drawTextured(&t.polygon, &scene.target, 0);
    // Column 10: u = 300 wraps to 44; row 10: v = -20 wraps to 236.
    EXPECT_EQ(scene.pixel(10, 10), 236u << 8 | 44u);
    // Here u = 390 wraps to 134 and v = 10 needs no wrap.
    EXPECT_EQ(scene.pixel(100, 40), 10u << 8 | ((100 + 290) & 255));
}

TEST(Textured, PerspectiveFlagDrawsThroughTheRunFillerFirst) {
    // With the flag set, drawPerspective fills (opaque, storing depth) before the additive fill
    // runs over the same pixels, whose depth test then fails: the texel stays unadded.
    auto texture = makeSolid(256, 256, 0x00101010);
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        TestScene scene(0x00202020);
        scene.driver.setPerspectiveCorrection(flag);
        EXPECT_EQ(scene.driver.perspectiveFlag, flag);
        const BlendCase add{"", Filler::Textured, kAdd, 0, 0, 0, 0, false};
        drawCase(scene, add, texture.get());
        EXPECT_EQ(scene.pixel(50, 50), flag ? 0x00101010u : 0x00303030u);
    }
}
