/*
 * Renders the title part into a 512 by 256 frame and checks it from outside: object positions in
 * its scene, pixels in the frame, and the trace it prints when loading and being deleted. The
 * fixture enters the data directory before it builds and initialises the part, since files are
 * opened by relative path. Tests then pick a show time and a part start, render, and read the
 * result. Every render writes to the same frame, so a result needed later has to be copied first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "parts/TitlePart.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;

class TitlePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The skip returns from here with part still null, and GoogleTest then does not run the
        // test body.
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new TitlePart());
        part->init(&frame);
    }

    // Renders at show time t with the part started at start, so that T = t - start.
    const Bitmap& renderAt(float t, float start = 0.0f) {
        // The start stays set on the part until the next call, which puts it back to 0 unless told
        // otherwise.
        part->start = start;
        part->render(&frame, t);
        return frame;
    }

    // Reads the position left by the last render, so call renderAt first.
    Vector letterPosition(int i) const { return part->scene()->object(i)->position.getValue(); }

    // Declared before part, so the part is destroyed while the bitmap given to init still exists.
    Bitmap frame{W, H};
    std::unique_ptr<TitlePart> part;
};

void expectNear(const Vector& actual, double x, double y, double z, const char* what) {
    // The tolerance is absolute: near 34.72, the largest coordinate here, it is under three single
    // precision steps.
    EXPECT_NEAR(actual.x, x, 1e-5) << what;
    EXPECT_NEAR(actual.y, y, 1e-5) << what;
    EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

TEST_F(TitlePartTest, LettersFlyFromTheirStartsIntoARowAndBounceBack) {
    struct Case {
        float t;
        double fraction;  // of the way from start to end
        const char* what;
    };
    // s = 0.14 t - 2.5: t = 21 gives s = 0.44 (single precision: 0.44000006); t = 25.5 gives
    // s = 1.07, d = 1 - |sin(16 * 0.07)| * 0.06 / 1.07^8 = 0.968568.
    const Case cases[] = {
        {0.0f, 0.0, "s = -2.5: still at the start"},
        {17.0f, 0.0, "s = -0.12: still at the start"},
        {21.0f, 0.44000006, "on the way"},
        {25.0f, 1.0, "s = 1: in the row"},
        {25.5f, 0.968568, "bouncing back towards the start"},
    };
    for (const Case& c : cases) {
        renderAt(c.t);
        for (int i = 0; i < TitlePart::kLetterCount; ++i) {
            const float* end = TitlePart::kLetterEnd[i];
            const double sx = end[0] * 6.2, sy = end[1], sz = -30.0;
            // At t = 21 the first letter has x = -34.72 + 29.12 * 0.44 = -21.907 and z = -30 + 30
            // * 0.44 = -16.8, while y stays at 0.32 because both ends share it.
            expectNear(letterPosition(i), sx + (end[0] - sx) * c.fraction, sy + (end[1] - sy) * c.fraction,
                       sz + (0.0 - sz) * c.fraction, c.what);
        }
    }
    // The first letter's two ends, spelled out.
    expectNear(part->letterStart(0), -34.72, 0.32, -30.0, "letter 1 start");
    renderAt(25.0f);
    expectNear(letterPosition(0), -5.6, 0.32, 0.0, "letter 1 end");
    expectNear(letterPosition(8), 5.6, 0.0, 0.0, "letter 9 end");
}

TEST_F(TitlePartTest, FlareRingHasFivePointsAFifthOfATurnApart) {
    renderAt(0.0f);
    for (int k = 0; k < TitlePart::kFlareCount; ++k)
        expectNear(part->flarePoint(k), 0, 0, 0, "radius 0 at t = 0");

    // At t = 2: r = sin 1, z = -10 r sin 2, point k at angle 2 + k * 2 pi / 5.
    const float t = 2.0f;
    renderAt(t);
    const double r = std::sin(1.0);
    for (int k = 0; k < TitlePart::kFlareCount; ++k) {
        // The angle is measured from the y axis, hence sine for x and cosine for y. All five
        // points share one depth, here -10 * 0.8415 * 0.9093 = -7.651.
        const double a = t + k * 1.2566371;
        const Vector& p = part->flarePoint(k);
        EXPECT_NEAR(p.x, r * std::sin(a), 1e-5) << "point " << k;
        EXPECT_NEAR(p.y, r * std::cos(a), 1e-5) << "point " << k;
        EXPECT_NEAR(p.z, -10.0 * r * std::sin(2.0), 1e-5) << "point " << k;
    }
    // The flares are one scene object, placed right after the letters. The cast is unchecked, so
    // this index must match the order in which objects are added.
    const ParticleSystem* flare = static_cast<ParticleSystem*>(
        part->scene()->object(TitlePart::kLetterCount));
    EXPECT_EQ(flare->pointCount(), TitlePart::kFlareCount);
    EXPECT_EQ(part->scene()->objectCount(), TitlePart::kLetterCount + 1);
}

TEST_F(TitlePartTest, PresentsGlowsOnlyBetweenEightAndTwelveSecondsIntoThePart) {
    // Everything but the presents picture follows the show's clock, so frames at one show time
    // with different part starts differ only by the picture.
    const float t = 30.0f;
    // Copied, because the next renderAt overwrites the frame. T = 7 lies before the picture's
    // window, which makes this the background for all comparisons below.
    const std::vector<uint32_t> without(renderAt(t, t - 7.0f).pixels, frame.pixels + W * H);
    // Before the part's start (T = -3) the rotozoomers and the scene are drawn all the same.
    for (float T : {8.0f, 12.0f, 12.5f, -3.0f}) {
        renderAt(t, t - T);
        EXPECT_TRUE(std::equal(without.begin(), without.end(), frame.pixels)) << "T = " << T;
    }

    Bitmap presents(512, 64);
    VOR_ImageFactory factory;
    factory.loadInto(&presents, "part1/presents.jpg", 512, 64, false);
    renderAt(t, t - 10.0f);
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t expected = without[y * W + x];
            // The 64 picture rows are centred: (256 - 64) / 2 = 96. The picture is as wide as the
            // frame, so x needs no offset.
            if (y >= 96 && y < 160) {
                const uint32_t p = presents.pixels[(y - 96) * 512 + x];
                // Full brightness 255: each channel becomes (c * 255) >> 8, the top byte 0.
                const uint32_t scaled = ((p >> 16 & 0xFF) * 255 >> 8) << 16 |
                                        ((p >> 8 & 0xFF) * 255 >> 8) << 8 | ((p & 0xFF) * 255 >> 8);
                // Even at full brightness a channel of 255 adds only 254, and a channel of 1 adds
                // nothing.
                expected = pixelops::addSaturateReference(expected, scaled);
                // Counts pixels that really add light. With a black picture the comparison would
                // pass without proving that anything was drawn.
                lit += scaled != 0;
            }
            // ASSERT stops at the first wrong pixel instead of reporting up to 131072 of them.
            ASSERT_EQ(frame.pixels[y * W + x], expected) << "T = 10 at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(lit, 1000) << "the presents picture should not be black";
    EXPECT_GT(std::count_if(without.begin(), without.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
              W * H / 2)
        << "the rotozoomers cover the frame";
}

TEST_F(TitlePartTest, InitLoadsEveryLetterInTitleOrderAndTheDestructorTracesItsRelease) {
    Bitmap other(W, H);
    // A separate part, because its creation and its deletion must each happen inside their own
    // capture of standard output.
    TitlePart* doomed = nullptr;
    const std::string loading = parttest::standardOutputOf([&] {
        doomed = new TitlePart();
        doomed->init(&other);
    });
    std::vector<std::string> loads;
    // Repeated names count: the search moves past each match, so "rotomap" and "l" must each be
    // printed twice.
    for (const char* path : {"rotomap", "rotomap", "v", "e", "l", "l", "a", "t", "r", "o", "x", "flare"})
        loads.push_back(std::string("trying to load part1/") + path + ".pcx with loader number 0. \n");
    loads.push_back("trying to load part1/presents.jpg with loader number 1. \n");
    EXPECT_TRUE(parttest::linesInOrder(loading, loads));

    const std::string release = parttest::standardOutputOf([&] { delete doomed; });
    std::vector<std::string> order(TitlePart::kLetterCount, "deallocated internal Bitmap buffer \n");
    order.push_back("deallocating a sex scene \n");
    // Nine letters and the flare object, deleted in index order.
    for (int j = 0; j < 10; ++j) {
        order.push_back("deleting object " + std::to_string(j) + " \n");
        order.push_back("deallocated TCB list \n");
    }
    order.push_back("deallocated internal Bitmap buffer \n");  // the flare image
    order.push_back("deleting a NewRenderDriver \n");
    order.push_back("deallocated part1 \n");
    EXPECT_TRUE(parttest::linesInOrder(release, order));
    // The ordered search accepts other text before its first match, so this also requires the
    // output to begin with that line.
    EXPECT_EQ(release.compare(0, order[0].size(), order[0]), 0) << "the letter images go first";
}

}  // namespace
