/*
 * Draws 400 rounds of random triangles, sprites and lines into a bitmap that lies between two runs
 * of guard words, and stops at the first round that changes a guard. One driver and one target
 * serve the whole run, so colour and depth carry over from round to round. Each triangle passes
 * through the near clipper, and what the clipper returns goes to one of six polygon methods picked
 * by the round number. A sprite and an additive line then go into the same target before the
 * guards are checked.
 */
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "RasterTestScene.h"
#include "engine/Sprite.h"
#include "engine/RenderPolygon.h"
#include "raster/LineSegment.h"
#include "raster/NearClipper.h"

// Triangles, sprites and lines anywhere — far off screen, huge, slivers, behind the camera
// before clipping — never write outside the target. The target is a view into a larger block
// whose guard words must survive; the sanitizer build also watches the depth buffer.
namespace {

constexpr size_t kGuard = 4096;
constexpr uint32_t kGuardWord = 0xDEADBEEFu;

// The view points straight into block, so block must not be resized once the constructor has run.
// The pixels start at 0 while both guards keep kGuardWord.
struct GuardedTarget {
    std::vector<uint32_t> block = std::vector<uint32_t>(kGuard + size_t(kW) * kH + kGuard, kGuardWord);
    Bitmap view;
    GuardedTarget() {
        std::fill_n(block.begin() + kGuard, size_t(kW) * kH, 0u);
        view.setView(block.data() + kGuard, kW, kH);
    }
    bool guardsIntact() const {
        // One index covers both guards: i = 0 is the first word of the front one and the last word
        // of the back one.
        for (size_t i = 0; i < kGuard; ++i)
            if (block[i] != kGuardWord || block[block.size() - 1 - i] != kGuardWord) return false;
        return true;
    }
};

}  // namespace

TEST(Robustness, NothingIsWrittenOutsideTheTarget) {
    GuardedTarget guarded;
    NewRenderDriver driver(&guarded.view);
    auto texture = makeAddressTexture(0x00400000);
    auto texture2 = makeSolid(256, 256, 0x00102030);
    auto flare = makeSolid(64, 64, 0x00010101);
    std::mt19937 random(20261218);
    // Scales from a few pixels to far beyond the screen; depths from the near plane outward and,
    // for the clipper, behind it.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double scales[] = {2.0, 40.0, 2000.0, 1e6};
    using Slot = void (NewRenderDriver::*)(RenderPolygon*, Bitmap*, int32_t);
    const Slot slots[] = {&NewRenderDriver::drawFlat,
                          &NewRenderDriver::drawTextured,
                          &NewRenderDriver::drawBumpEnvironment,
                          &NewRenderDriver::drawTwoTexturesAdded,
                          &NewRenderDriver::drawPerspective,
                          &NewRenderDriver::drawPerspectivePerPixel};
    const int32_t flags[] = {0, kBlendedBit | kBlendAdditive, kBlendedBit | kBlendTransparent};

    for (int round = 0; round < 400; ++round) {
        const double scale = scales[round % 4];
        TestTriangle t;
        for (int i = 0; i < 3; ++i) {
            const double z = 0.5 + std::fabs(unit(random)) * (round % 2 ? 12.0 : 3000.0);
            // A point at depth z lands x * kW / z pixels from the centre, so the factor z / kW
            // cancels the projection and scale is the reach in pixels at whatever depth was drawn.
            t.camera(i, unit(random) * scale * z / kW, unit(random) * scale * z / kW, z);
            t.uv(i, float(unit(random) * 5000), float(unit(random) * 5000));
            t.uv2(i, float(unit(random) * 5000), float(unit(random) * 5000));
        }
        t.polygon.texture = texture.get();
        t.polygon.texture2 = texture2.get();
        t.polygon.colour = 0x00808080;
        t.polygon.blendFlags = flags[round % 3];
        t.polygon.transparency = float(round % 256);
        const Slot slot = slots[round % 6];
        // A triangle cut by a plane can leave four corners, hence up to two polygons, each drawn
        // only when its flag is set.
        const ClipResult r = clipNear(&t.polygon);
        if (r.drawFirst) (driver.*slot)(r.first, &guarded.view, round / 16);
        if (r.drawSecond) (driver.*slot)(r.second, &guarded.view, round / 16);

        Sprite sprite(flare.get(), std::fabs(unit(random)) * 20, std::fabs(unit(random)) * 20);
        sprite.position = Vector(unit(random) * scale / 10, unit(random) * scale / 20, unit(random) * 100);
        driver.drawSprite(&sprite, &guarded.view, round / 16);

        const int span = int(scale);
        LineSegment::drawLineAdditive(int(unit(random) * span), int(unit(random) * span),
                                      int(unit(random) * span), int(unit(random) * span), 0x00010101,
                                      &guarded.view);
        ASSERT_TRUE(guarded.guardsIntact()) << "round " << round;
    }
}
