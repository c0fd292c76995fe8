#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "parts/EnvironmentObjectPart.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
constexpr double kPi = 3.14159265358979323846;

TEST(EnvironmentBlur, SumsQuarterNeighboursInPlaceAcrossRowEndsWithoutCarries) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint32_t> before, after;
    };
    constexpr uint32_t L = 0x00FFFFFFu, F = 0xFFFFFFFFu, C = 0xFCFCFCFCu;
    const Case cases[] = {
        // Above and before are already blurred when the pixel is, so they took a quarter of
        // its full value; below and after only see blurred neighbours.
        {"lone pixel",
         5,
         5,
         {0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0,  //
          0, 0, L, 0, 0,  //
          0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0},
         {0, 0,         0,         0,         0,          //
          0, 0,         0x3F3F3Fu, 0x0F0F0Fu, 0x030303u,  //
          0, 0x3F3F3Fu, 0x1E1E1Eu, 0x0A0A0Au, 0x020202u,  //
          0, 0x0F0F0Fu, 0x0A0A0Au, 0x040404u, 0x010101u,  //
          0, 0,         0,         0,         0}},
        // A row's first word has the previous row's last word before it, and that word has the
        // first one after it.
        {"pixel at a row start",
         5,
         5,
         {0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0,  //
          L, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0},
         {0,         0,         0,         0, 0,          //
          0x3F3F3Fu, 0x0F0F0Fu, 0x030303u, 0, 0x3F3F3Fu,  //
          0x1E1E1Eu, 0x0A0A0Au, 0x020202u, 0, 0x0F0F0Fu,  //
          0x0A0A0Au, 0x040404u, 0x010101u, 0, 0x030303u,  //
          0,         0,         0,         0, 0}},
        // Four quarters of 0xFF make 0xFC in every byte, the top one included; the first and
        // last rows are only read.
        {"full words", 3, 4, {F, F, F, F, F, F, F, F, F, F, F, F}, {F, F, F, C, C, C, C, C, C, F, F, F}},
        {"black", 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no inner rows", 2, 2, {F, L, L, F}, {F, L, L, F}},
    };
    for (const Case& c : cases) {
        Bitmap work(c.w, c.h);
        std::copy(c.before.begin(), c.before.end(), work.pixels);
        EnvironmentObjectPart::blur(&work);
        for (int i = 0; i < c.w * c.h; ++i) {
            EXPECT_EQ(work.pixels[i], c.after[i]) << c.what << " at " << i % c.w << ", " << i / c.w;
        }
    }
}

class EnvironmentObjectPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new EnvironmentObjectPart());
        part->init(&frame);
    }

    void renderAt(float t, float start) {
        part->start = start;
        part->render(&frame, t);
    }

    Bitmap frame{W, H};
    std::unique_ptr<EnvironmentObjectPart> part;
};

TEST_F(EnvironmentObjectPartTest, InitMakesOneAdditiveEnvironmentMappedObjectAtScaleTen) {
    meshSurfaceObject& object = *part->object();
    ASSERT_GT(object.polygonCount(), 0) << "part5\\burk.lwo was read";
    for (int i = 0; i < object.polygonCount(); ++i) {
        const PolygonSurface* surface = object.polygon(i)->surface();
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->blendFlags, 0x0Cu) << "polygon " << i << " is blended, additive";
    }
    const Vector scale = object.scale.getValue();
    EXPECT_EQ(scale.x, 10.0);
    EXPECT_EQ(scale.y, 10.0);
    EXPECT_EQ(scale.z, 10.0);
    ASSERT_EQ(part->scene()->objectCount(), 1);
    EXPECT_EQ(part->scene()->object(0), &object);

    // No sync script: the table is there but never fires.
    ASSERT_NE(part->actions, nullptr);
    for (int order = 0; order < ActionTable::kOrders; ++order) {
        for (int row = 0; row < ActionTable::kRows; ++row) ASSERT_EQ(part->actions->lookup(order, row), -1);
    }
}

TEST_F(EnvironmentObjectPartTest, CameraSwingsOnThePartsTimeAndTheTumbleAboutXOnTheShowsTime) {
    const struct {
        float t, start;
        double cameraZ;
    } cases[] = {
        {200.0f, 200.0f, -100.0},
        {float(200.0 + kPi / 2), 200.0f, -40.0},  // the nearest point
        {float(200.0 + 3 * kPi / 2), 200.0f, -160.0},
        // Drawn by the incoming cross-fade before the part's own start: u < 0.
        {float(200.0 - kPi / 2), 200.0f, -160.0},
        {float(100.0 + kPi / 2), 100.0f, -40.0},  // the same u at another show time
    };
    for (const auto& c : cases) {
        renderAt(c.t, c.start);
        const std::string what = "t = " + std::to_string(c.t) + ", start " + std::to_string(c.start);
        const float u = c.t - c.start;
        EXPECT_NEAR(part->scene()->camera(0)->position.getValue().z, c.cameraZ, 1e-4) << what;
        const Vector rotation = part->object()->rotation.getValue();
        EXPECT_EQ(rotation.x, double(c.t)) << what;
        EXPECT_EQ(rotation.y, -double(u)) << what;
        EXPECT_NEAR(rotation.z, 0.2 * u, 1e-12) << what;
    }
}

TEST_F(EnvironmentObjectPartTest, EachFrameAddsTheObjectOntoTheBlurredLastFrame) {
    // The object alone: an empty frame blurs to nothing.
    const float t = 201.3f, start = 200.0f;
    std::fill_n(frame.pixels, W * H, 0u);
    renderAt(t, start);
    const std::vector<uint32_t> object(frame.pixels, frame.pixels + W * H);
    const long lit = std::count_if(object.begin(), object.end(), [](uint32_t p) { return p != 0; });
    EXPECT_GT(lit, 2000) << "the object shows";

    // Over an old picture: its first and last rows are cleared, the rest blurred, and the same
    // object image added with saturation.
    Bitmap old(W, H);
    for (int i = 0; i < W * H; ++i) old.pixels[i] = 0x00204080u + uint32_t(i % 61) * 0x00020301u;
    std::copy(old.pixels, old.pixels + W * H, frame.pixels);
    std::fill_n(old.pixels, W, 0u);
    std::fill_n(old.pixels + (H - 1) * W, W, 0u);
    EnvironmentObjectPart::blur(&old);
    renderAt(t, start);
    for (int i = 0; i < W * H; ++i) {
        ASSERT_EQ(frame.pixels[i], pixelops::addSaturateReference(old.pixels[i], object[i]))
            << "at " << i % W << ", " << i / W;
    }
}

}  // namespace
