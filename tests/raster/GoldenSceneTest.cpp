#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "RasterTestScene.h"
#include "image/PngWriter.h"
#include "engine/Sprite.h"
#include "engine/RenderPolygon.h"
#include "raster/BumpGradientMap.h"
#include "raster/LineSegment.h"
#include "raster/NearClipper.h"

// One fixed scene through every filler the show uses, hashed pixel for pixel. When the hash
// changes, look at the picture written beside the test output before taking the new hash:
// <build>/test-output/raster/golden_scene.png.
namespace {

// Update only after looking at the new picture.
constexpr uint64_t kGoldenHash = 0x4a00dfc50f379848ull;

uint64_t fnv1a(const uint32_t* words, size_t count) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 32; k += 8) h = (h ^ ((words[i] >> k) & 255u)) * 0x100000001b3ull;
    return h;
}

// Procedural textures: a two-colour checkerboard with a gradient, rings of height, a soft
// environment light and a glow for the sprites.
std::unique_ptr<Bitmap> checkerboard() {
    auto t = std::make_unique<Bitmap>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            t->pixels[y * 256 + x] = ((x / 32 + y / 32) & 1) ? 0x00C0A040u + uint32_t(x / 4)
                                                             : 0x00302080u + (uint32_t(y / 4) << 8);
    return t;
}

std::unique_ptr<Bitmap> rings() {
    auto t = std::make_unique<Bitmap>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double r = std::hypot(x - 128.0, y - 128.0);
            t->pixels[y * 256 + x] = uint32_t(127.5 + 127.0 * std::sin(r / 6.0));
        }
    return t;
}

std::unique_ptr<Bitmap> environmentLight() {
    auto t = std::make_unique<Bitmap>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double d = std::min(1.0, std::hypot(x - 100.0, y - 90.0) / 160.0);
            const uint32_t level = uint32_t(255 * (1 - d));
            t->pixels[y * 256 + x] = level << 16 | (level * 3 / 4) << 8 | (40 + level / 2);
        }
    return t;
}

std::unique_ptr<Bitmap> glow() {
    auto t = std::make_unique<Bitmap>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::min(1.0, std::hypot(x - 31.5, y - 31.5) / 32.0);
            const uint32_t level = uint32_t(255 * (1 - d) * (1 - d));
            t->pixels[y * 64 + x] = level << 16 | level << 8 | level / 2;
        }
    return t;
}

using DrawSlot = void (NewRenderDriver::*)(RenderPolygon*, Bitmap*, int32_t);

// Every triangle goes through the near-plane clipper, as the mesh renderer sends them.
void drawClipped(TestScene& scene, DrawSlot slot, RenderPolygon& polygon, int32_t bias) {
    const ClipResult r = clipNear(&polygon);
    if (r.drawFirst) (scene.driver.*slot)(r.first, &scene.target, bias);
    if (r.drawSecond) (scene.driver.*slot)(r.second, &scene.target, bias);
}

void renderScene(TestScene& scene) {
    auto checker = checkerboard();
    auto heights = rings();
    std::unique_ptr<Bitmap> gradients(makeBumpGradientMap(heights.get()));
    auto environment = environmentLight();
    auto flare = glow();
    scene.fill(0x00101830);

    // Frame 0. A flat back wall at z = 60 and a checkered floor at y = -6 that starts behind the
    // camera: the near-plane clipper cuts both floor triangles.
    TestTriangle wallTop, wallBottom;
    wallTop.camera(0, -40, 20, 60).camera(1, 40, 20, 60).camera(2, 40, -6, 60);
    wallBottom.camera(0, -40, 20, 60).camera(1, 40, -6, 60).camera(2, -40, -6, 60);
    wallTop.polygon.colour = wallBottom.polygon.colour = 0x00203040;
    drawClipped(scene, &NewRenderDriver::drawFlat, wallTop.polygon, 0);
    drawClipped(scene, &NewRenderDriver::drawFlat, wallBottom.polygon, 0);

    TestTriangle floorLeft, floorRight;
    floorLeft.camera(0, -30, -6, 1).camera(1, -30, -6, 60).camera(2, 30, -6, 60);
    floorLeft.uv(0, 0, 0).uv(1, 0, 256).uv(2, 256, 256);
    floorRight.camera(0, -30, -6, 1).camera(1, 30, -6, 60).camera(2, 30, -6, 1);
    floorRight.uv(0, 0, 0).uv(1, 256, 256).uv(2, 256, 0);
    floorLeft.polygon.texture = floorRight.polygon.texture = checker.get();
    drawClipped(scene, &NewRenderDriver::drawTextured, floorLeft.polygon, 0);
    drawClipped(scene, &NewRenderDriver::drawTextured, floorRight.polygon, 0);

    // A bump-mapped, environment-lit panel on the left, turned a little (z 22 to 30), its two
    // triangles clockwise on screen. The same triangle wound the other way draws nothing.
    TestTriangle panelTop, panelBottom, backside;
    panelTop.camera(0, -9, 5, 22).camera(1, -1, 5, 30).camera(2, -1, -3, 30);
    panelTop.uv(0, 0, 0).uv(1, 255, 0).uv(2, 255, 255).uv2(0, 30, 30).uv2(1, 220, 30).uv2(2, 220, 220);
    panelBottom.camera(0, -9, 5, 22).camera(1, -1, -3, 30).camera(2, -9, -3, 22);
    panelBottom.uv(0, 0, 0).uv(1, 255, 255).uv(2, 0, 255).uv2(0, 30, 30).uv2(1, 220, 220).uv2(2, 30, 220);
    backside.camera(0, 2, 5, 22).camera(1, 6, -3, 22).camera(2, 10, 5, 22);
    for (TestTriangle* t : {&panelTop, &panelBottom, &backside}) {
        t->polygon.texture = gradients.get();
        t->polygon.texture2 = environment.get();
        drawClipped(scene, &NewRenderDriver::drawBumpEnvironment, t->polygon, 0);
    }

    // An orange shard reaching from behind the camera up into the scene: one corner behind the
    // near plane, so it is drawn as two triangles.
    TestTriangle shard;
    shard.camera(0, 2, -6, 2).camera(1, 7, 4, 24).camera(2, 12, -6, 16);
    shard.polygon.colour = 0x00C06020;
    drawClipped(scene, &NewRenderDriver::drawFlat, shard.polygon, 0);

    // Sprites in the same frame: two in the open, two overlapping, one behind the panel whose
    // depth at its centre hides it whole, one cut by the top border.
    Sprite sprite(flare.get(), 4.0, 4.0);
    for (Vector at : {Vector(14, 6, 40), Vector(-2, 9, 50), Vector(-0.5, 8, 50), Vector(-5, 1, 45),
                      Vector(4, 4.88, 20)}) {
        sprite.position = at;
        scene.driver.drawSprite(&sprite, &scene.target, 0);
    }

    // Frame 1: an added glow across the panel and the shard, a checker veil at transparency 100.
    TestTriangle glowTriangle;
    glowTriangle.camera(0, -4, 1, 14).camera(1, 3, 2, 14).camera(2, 0, -3, 14);
    glowTriangle.polygon.colour = 0x00402010;
    glowTriangle.polygon.blendFlags = kBlendedBit | kBlendAdditive;
    drawClipped(scene, &NewRenderDriver::drawFlat, glowTriangle.polygon, 1);

    TestTriangle veil;
    veil.camera(0, 5, 6, 18).camera(1, 11, 6, 18).camera(2, 8, -2, 18);
    veil.uv(0, 0, 0).uv(1, 128, 0).uv(2, 64, 200);
    veil.polygon.texture = checker.get();
    veil.polygon.blendFlags = kBlendedBit | kBlendTransparent;
    veil.polygon.transparency = 100.0f;
    drawClipped(scene, &NewRenderDriver::drawTextured, veil.polygon, 1);

    // A fan of added lines from beyond the bottom left corner.
    for (int i = 0; i < 6; ++i)
        LineSegment::drawLineAdditive(-20, 270, 60 + i * 90, 10 + i * 7, 0x00103020, &scene.target);
}

}  // namespace

TEST(GoldenScene, RendersTheFixedSceneBitForBit) {
    TestScene scene;
    renderScene(scene);

    const std::filesystem::path dir = std::filesystem::path(VT_BUILD_DIR) / "test-output" / "raster";
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "golden_scene.png").string();
    std::string error;
    EXPECT_TRUE(writePng(png.c_str(), scene.target.pixels, scene.target.width, scene.target.height, &error))
        << error;

    const uint64_t hash = fnv1a(scene.target.pixels, size_t(kW) * kH);
    EXPECT_EQ(hash, kGoldenHash) << "picture changed: look at " << png << ", then take 0x" << std::hex
                                 << hash;
}
