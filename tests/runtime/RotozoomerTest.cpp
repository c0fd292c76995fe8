#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TestPictures.h"
#include "runtime/Rotozoomer.h"

namespace {

// Texel (c, r) carries its own column in red and row in green, so each drawn pixel says which
// texel it came from. Blue is 0x20 for the saturation check.
uint32_t texelAt(int c, int r) { return uint32_t(c) << 16 | uint32_t(r) << 8 | 0x20; }
int columnOf(uint32_t p) { return (p >> 16) & 255; }
int rowOf(uint32_t p) { return (p >> 8) & 255; }

struct RotozoomerTest : ::testing::Test {
    static void SetUpTestSuite() { path = new std::string(writeTestPcx("rotomap.pcx", 256, 256, texelAt)); }
    static void TearDownTestSuite() { delete path; }

    static std::unique_ptr<Rotozoomer> make() {
        RotozoomerParameters parameters{path->c_str()};
        testing::internal::CaptureStdout();  // the image factory's trace lines
        auto roto = std::make_unique<Rotozoomer>(&parameters);
        testing::internal::GetCapturedStdout();
        return roto;
    }
    static std::string* path;
};
std::string* RotozoomerTest::path = nullptr;

TEST_F(RotozoomerTest, CornerDirectionsAreFixed) {
    const float expected[4] = {-2.0344439f, 2.0344439f, -1.1071487f, 1.1071487f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Rotozoomer::kCornerAngles[k], expected[k], 1e-6f);
}

TEST_F(RotozoomerTest, UnturnedViewWalksTextureRowsAcrossAndColumnsDown) {
    auto rotozoomer = make();
    Rotozoomer& roto = *rotozoomer;
    ASSERT_EQ(roto.texture.pixels[167 * 256 + 212], texelAt(212, 167));

    // Radius 100, angle 0: corners (u, v) = (212, 167), (212, 345), (300, 167), (300, 345).
    Bitmap target(512, 256);
    roto.render(&target, 0.0f, 0);
    EXPECT_EQ(target.pixels[0], texelAt(212, 167));
    // Along the top row u stays 212 and v advances by 178 * 65536 / 512 = 22784 per pixel.
    for (int x : {1, 100, 511}) {
        uint32_t p = target.pixels[x];
        EXPECT_EQ(columnOf(p), 212) << x;
        EXPECT_EQ(rowOf(p), ((167 << 16) + x * 22784) >> 16 & 255) << x;
    }
    // Down the left edge only u moves: 88 texels over 256 rows, 22528 per row.
    for (int y : {1, 128, 255}) {
        uint32_t p = target.pixels[y * 512];
        EXPECT_EQ(rowOf(p), 167) << y;
        EXPECT_EQ(columnOf(p), ((212 << 16) + y * 22528) >> 16 & 255) << y;
    }
}

TEST_F(RotozoomerTest, AdditiveModeSaturatesAndOtherModesOverwrite) {
    auto rotozoomer = make();
    Rotozoomer& roto = *rotozoomer;
    Bitmap target(16, 8);
    for (int mode : {0, 2, -1}) {
        std::fill_n(target.pixels, 16 * 8, 0xF0F0F0F0u);
        roto.render(&target, 0.0f, mode);
        EXPECT_EQ(target.pixels[0], texelAt(212, 167)) << mode;
    }
    std::fill_n(target.pixels, 16 * 8, 0xF00000F0u);
    roto.render(&target, 0.0f, 1);
    // 0xF0 + 0x20 saturates in blue; red and green add the texel's column and row.
    EXPECT_EQ(target.pixels[0], 0xF0000000u | uint32_t(212) << 16 | uint32_t(167) << 8 | 0xFF);
}

TEST_F(RotozoomerTest, ParametersByNameWithoutCase) {
    auto rotozoomer = make();
    Rotozoomer& roto = *rotozoomer;
    float value = 42.0f;
    roto.setParameter("RADIUS", &value);
    EXPECT_EQ(roto.radius, 42.0f);
    value = 1.5f;
    roto.setParameter("Angle", &value);
    EXPECT_EQ(roto.angle, 1.5f);
    value = 7.0f;
    roto.setParameter("zoom", &value);
    roto.setParameter("radiusx", &value);
    EXPECT_EQ(roto.radius, 42.0f);
    EXPECT_EQ(roto.angle, 1.5f);
}

TEST_F(RotozoomerTest, RadiusZeroFillsWithTheTexelAtTheOffset) {
    auto rotozoomer = make();
    Rotozoomer& roto = *rotozoomer;
    float zero = 0.0f;
    roto.setParameter("radius", &zero);
    Bitmap target(64, 32);
    roto.render(&target, 0.0f, 0);
    EXPECT_TRUE(std::all_of(target.pixels, target.pixels + 64 * 32,
                            [](uint32_t p) { return p == texelAt(0, 0); }));  // 256 & 255
}

TEST_F(RotozoomerTest, EmptyTargetsAndHugeRadiiDrawSafely) {
    auto rotozoomer = make();
    Rotozoomer& roto = *rotozoomer;
    for (auto [w, h] : {std::pair{0, 0}, {0, 10}, {10, 0}}) {
        Bitmap empty(w, h);
        roto.render(&empty, 0.0f, 0);  // steps divide by width and height: nothing to draw
    }
    // Coordinates far past 2^31 wrap instead of overflowing; every pixel is still a texel.
    float huge = 1e12f;
    roto.setParameter("radius", &huge);
    Bitmap target(32, 16);
    roto.render(&target, 0.0f, 0);
    EXPECT_TRUE(std::all_of(target.pixels, target.pixels + 32 * 16,
                            [](uint32_t p) { return p == texelAt(columnOf(p), rowOf(p)); }));
}

}  // namespace
