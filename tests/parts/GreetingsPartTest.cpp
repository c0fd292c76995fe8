#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/SurfacePolygon.h"
#include "lightwave/MeshSurfaceObject.h"
#include "parts/GreetingsPart.h"
#include "parts/ParticleRing.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
constexpr int kStripWidth = 32;
constexpr int kStripHeight = 2200;
constexpr int kStripLeft = 456;

// Whether every byte of p is at least the same byte of s: what adding s onto anything leaves.
bool everyByteAtLeast(uint32_t p, uint32_t s) {
    for (int k = 0; k < 32; k += 8)
        if ((p >> k & 0xFF) < (s >> k & 0xFF)) return false;
    return true;
}

void fill(Bitmap& b, uint32_t value) { std::fill_n(b.pixels, size_t(b.width) * size_t(b.height), value); }

// A 32 x 2200 strip whose every word names its own row and column.
std::unique_ptr<Bitmap> numberedStrip() {
    std::unique_ptr<Bitmap> strip(new Bitmap(kStripWidth, kStripHeight));
    for (int row = 0; row < kStripHeight; ++row)
        for (int j = 0; j < kStripWidth; ++j)
            strip->pixels[row * kStripWidth + j] = uint32_t(row) << 8 | uint32_t(j);
    return strip;
}

TEST(GreetingsStrip, TargetRowsShowTheStripScrolledSeventyRowsPerSecondAndWrapping) {
    const auto strip = numberedStrip();
    const struct {
        float u;
        int firstRow;  // the strip row on target row 0
    } cases[] = {
        {0.0f, 0},     {1.0f, 70}, {0.99f, 69},  // trunc(69.3)
        {31.0f, 2170},                           // target row 30 wraps to strip row 0
        {-1.0f, 2130},                           // before the part's start: a non-negative remainder
        {-0.01f, 0},                             // trunc(-0.7) is 0, not -1
    };
    Bitmap target(W, H);
    for (const auto& c : cases) {
        fill(target, 0);
        GreetingsPart::addStrip(&target, *strip, c.u);
        for (int r = 0; r < H; ++r) {
            const int row = (c.firstRow + r) % kStripHeight;
            for (int x = 0; x < W; ++x) {
                const bool inStrip = x >= kStripLeft && x < kStripLeft + kStripWidth;
                const uint32_t expected = inStrip ? uint32_t(row) << 8 | uint32_t(x - kStripLeft) : 0u;
                ASSERT_EQ(target.pixels[r * W + x], expected) << "u = " << c.u << " at " << x << ", " << r;
            }
        }
    }
}

TEST(GreetingsStrip, AddsWithPerByteSaturation) {
    Bitmap strip(kStripWidth, kStripHeight);
    fill(strip, 0x00808080u);
    strip.pixels[0] = 0x80102030u;  // the top byte saturates like the others
    Bitmap target(W, H);
    fill(target, 0x00A0A0A0u);
    target.pixels[kStripLeft] = 0xA0A0A0A0u;
    GreetingsPart::addStrip(&target, strip, 0.0f);
    EXPECT_EQ(target.pixels[kStripLeft + 1], 0x00FFFFFFu);
    EXPECT_EQ(target.pixels[kStripLeft], 0xFFB0C0D0u);
    EXPECT_EQ(target.pixels[kStripLeft - 1], 0x00A0A0A0u);
    EXPECT_EQ(target.pixels[kStripLeft + kStripWidth], 0x00A0A0A0u);
}

TEST(GreetingsStrip, ATargetNarrowerThanTheStripGetsTheColumnsThatLandOnIt) {
    // (20 - 32) * 0.95 truncates to -11: strip columns 11 to 30 land on target columns 0 to 19.
    const auto strip = numberedStrip();
    Bitmap target(20, 3);
    fill(target, 0);
    GreetingsPart::addStrip(&target, *strip, 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(target.pixels[r * 20 + x], uint32_t(r) << 8 | uint32_t(x + 11));
}

// One triangle (0, 0, 1), (1, 0, 0), (0, 1, 0), fresh as a loader leaves it: its camera-space
// points still hold the loaded positions.
class GreetingsDeformTest : public ::testing::Test {
protected:
    void SetUp() override {
        const double corners[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        for (const auto& p : corners) ASSERT_EQ(mesh.addVertex(p[0], p[1], p[2]), 0);
        auto* triangle = new SurfacePolygon;
        for (int i = 0; i < 3; ++i) triangle->addVertex(mesh.point(i));
        ASSERT_EQ(mesh.addPolygon(triangle), 0);
        for (int i = 0; i < 3; ++i) rest[i] = *mesh.localVertex(i);
    }

    void expectPosition(int i, double x, double y, double z, const char* what) {
        const Vector& p = *mesh.source(i);
        EXPECT_NEAR(p.x, x, 1e-6) << what;
        EXPECT_NEAR(p.y, y, 1e-6) << what;
        EXPECT_NEAR(p.z, z, 1e-6) << what;
    }

    void expectNormals(const Vector& direction, const char* what) {
        const double length = direction.length();
        for (int i = 0; i < 3; ++i) {
            for (const Vector* n : {&mesh.localVertex(i)->normal, &mesh.point(i)->normal}) {
                EXPECT_NEAR(n->x, direction.x / length, 1e-9) << what << ", point " << i;
                EXPECT_NEAR(n->y, direction.y / length, 1e-9) << what << ", point " << i;
                EXPECT_NEAR(n->z, direction.z / length, 1e-9) << what << ", point " << i;
            }
        }
    }

    meshSurfaceObject mesh;
    Vertex rest[3];
};

TEST_F(GreetingsDeformTest, PointsAreScaledByTheWavesAndPushedOutByTheRipple) {
    GreetingsPart::deform(&mesh, rest, 0.0f, 3, 3, 3);
    // (0, 0, 1): f = cos 0 + cos pi + sin 0 + 4 = 4; 0.7 * 4 + 2.6 * 0.5 = 4.1.
    expectPosition(0, 0.0, 0.0, 4.1, "(0, 0, 1) at 0");
    // (1, 0, 0): f = cos(3 pi/2) + cos(pi) + sin(3 pi/2) + 4 = 2; 1.4 + 2.6 * 0.5 = 2.7.
    expectPosition(1, 2.7, 0.0, 0.0, "(1, 0, 0) at 0");
    // (0, 1, 0): f = cos 0 + cos(5 pi/2) + sin 0 + 4 = 5; 3.5 + 0.25 * (4 - sin pi) = 4.5.
    expectPosition(2, 0.0, 4.5, 0.0, "(0, 1, 0) at 0");

    // Later times start again from the rest positions, never from the last shape:
    // (0, 0, 1) at 1: f = cos 1 - cos 3 + sin 2 + 4 = 6.4395924 (single precision), and
    // z = 0.7 f + 2.6 (0.5 - sin 3).
    GreetingsPart::deform(&mesh, rest, 1.0f, 3, 3, 3);
    expectPosition(0, 0.0, 0.0, 5.4408026, "(0, 0, 1) at 1");
    GreetingsPart::deform(&mesh, rest, 0.0f, 3, 3, 3);
    expectPosition(0, 0.0, 0.0, 4.1, "(0, 0, 1) at 0 again");
    EXPECT_EQ(rest[0].position.z, 1.0);
}

TEST_F(GreetingsDeformTest, NormalsComeFromTheShapeOfTheLastDraw) {
    // Nothing drawn yet: the corners still hold the loaded triangle, whose face points along
    // (1, 1, 1), though the local points already hold the deformed one.
    GreetingsPart::deform(&mesh, rest, 0.0f, 3, 3, 3);
    expectNormals(Vector(1.0, 1.0, 1.0), "before the first draw");

    // A draw with no camera move puts the deformed points into the corners; the next
    // deformation takes its normals from them: cross((2.7, 0, -4.1), (-2.7, 4.5, 0)).
    mesh.transformPoints(Matrix());
    GreetingsPart::deform(&mesh, rest, 0.0f, 3, 3, 3);
    expectNormals(Vector(18.45, 11.07, 12.15), "after a draw");
}

// The part's deform takes the waves four points at a time where the CPU has AVX2; every point
// must keep the bits of the plain loop (the overload that takes the angles itself), over the
// part's times and beyond them, where the arguments outgrow the lanes or are not numbers.
TEST(GreetingsDeform, LanesGiveThePlainLoopsPointsBitForBit) {
    constexpr int kPoints = 1003;  // a tail of three after the fours
    std::mt19937 random(6);
    std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
    meshSurfaceObject lanes, plain;
    std::vector<Vertex> rest;
    std::vector<GreetingsPart::RestAngles> angles;
    for (int i = 0; i < kPoints; ++i) {
        const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        ASSERT_EQ(lanes.addVertex(x, y, z), 0);
        ASSERT_EQ(plain.addVertex(x, y, z), 0);
        rest.emplace_back(x, y, z);
        angles.push_back(GreetingsPart::restAnglesOf(rest.back().position));
    }
    std::vector<float> times = {0.0f, 1.0f, -12.25f, 1e4f, 3e4f, 1e5f, 1e9f, std::nanf(""), HUGE_VALF};
    std::uniform_real_distribution<float> partTime(0.0f, 40.0f);
    for (int n = 0; n < 200; ++n) times.push_back(partTime(random));
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const pixelops::RowPath before = pixelops::activeRowPath();
    for (pixelops::RowPath path : {pixelops::RowPath::Sse2, pixelops::RowPath::Avx2}) {
        if (!pixelops::useRowPath(path)) continue;
        SCOPED_TRACE(pixelops::rowPathName(path));
        for (int w = 0; w < 2; ++w) {
            const int32_t a = w ? 1 : 3, b = w ? 2 : 3, c = w ? 5 : 3;
            for (float T : times) {
                GreetingsPart::deform(&lanes, rest.data(), angles.data(), T, a, b, c);
                GreetingsPart::deform(&plain, rest.data(), T, a, b, c);
                for (int i = 0; i < kPoints; ++i) {
                    const Vector& got = *lanes.source(i);
                    const Vector& want = *plain.source(i);
                    ASSERT_TRUE(bits(got.x) == bits(want.x) && bits(got.y) == bits(want.y) &&
                                bits(got.z) == bits(want.z))
                        << "point " << i << " at " << T << ", waves " << a << " " << b << " " << c;
                }
            }
        }
    }
    pixelops::useRowPath(before);
}

class GreetingsRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        ring.reset(new ParticleRing(tunnel()));
    }

    // The part's tunnel.
    ParticleRingParameters tunnel() { return GreetingsPart::tunnel(&frame); }

    std::vector<Sprite> spritesAt(float T) const {
        std::vector<Sprite> all;
        ring->forEachSprite(T, [&](const Sprite& s) { all.push_back(s); });
        return all;
    }

    Bitmap frame{W, H};
    std::unique_ptr<ParticleRing> ring;
};

TEST_F(GreetingsRingTest, SixtyRingsOfTwentyFiveFlaresGoingDeeper) {
    const std::vector<Sprite> sprites = spritesAt(0.0f);
    ASSERT_EQ(sprites.size(), 1500u);
    std::set<double> depths;
    for (const Sprite& s : sprites) depths.insert(s.position.z);
    EXPECT_EQ(depths.size(), 60u);
    for (size_t ring = 0; ring < 60; ++ring) {
        for (size_t k = 1; k < 25; ++k) {
            ASSERT_EQ(sprites[ring * 25 + k].position.z, sprites[ring * 25].position.z) << "ring " << ring;
        }
        if (ring > 0) {
            ASSERT_GT(sprites[ring * 25].position.z, sprites[ring * 25 - 25].position.z) << "ring " << ring;
        }
    }

    // The nearest ring at T = 0: r = 1, d = 0.0001, centre angle 0.03 d and radius 8 + 0.01 d;
    // its flares are 0.1 d^0.7 + 2 wide and 20 from the centre, the 25th almost on the first.
    const Sprite& first = sprites[0];
    EXPECT_NEAR(first.position.z, 0.0001, 1e-12);
    EXPECT_NEAR(first.position.x, 20.0 + 8.000001, 1e-9);
    EXPECT_NEAR(first.position.y, 8.000001 * std::sin(1.5e-6), 1e-12);
    EXPECT_NEAR(first.size.x, 2.0001584893, 1e-9);
    EXPECT_EQ(first.size.y, first.size.x);
    EXPECT_EQ(first.image, ring->flare());
    EXPECT_NEAR(sprites[24].position.x, first.position.x, 1e-4);
    EXPECT_NEAR(sprites[24].position.y, first.position.y, 1e-4);
    EXPECT_NEAR(sprites[6].position.y, first.position.y + 20.0, 1e-5) << "a quarter turn on";

    // The farthest ring: k = 178, d = 0.0001 * 178^3.
    EXPECT_NEAR(sprites.back().position.z, 563.9752, 1e-4);
}

TEST_F(GreetingsRingTest, StepsThatCannotAdvanceDrawNothingInsteadOfLoopingForever) {
    const struct {
        int32_t ringCount;
        int32_t spritesPerRing;
        size_t sprites;
    } cases[] = {
        {0, 24, 25},       // an endless step: the one ring at k = 1
        {-60, 24, 0},      // a backward step
        {1 << 30, 24, 0},  // too small to move k past 181 in single precision
        {60, 0, 60},       // an endless turn: one flare per ring
        {60, -24, 0},      // a backward turn
        {60, 1 << 30, 0},  // too small to move the angle past 2 pi
    };
    for (const auto& c : cases) {
        ParticleRingParameters p = tunnel();
        p.ringCount = c.ringCount;
        p.spritesPerRing = c.spritesPerRing;
        ParticleRing odd(p);
        size_t n = 0;
        odd.forEachSprite(1.0f, [&](const Sprite&) { ++n; });
        EXPECT_EQ(n, c.sprites) << c.ringCount << " rings of " << c.spritesPerRing;
    }
}

// The flares' angles are shared between the rings through a table of 64; rings with more
// flares than that work theirs out one by one. Either way each flare sits exactly where its
// own angle puts it.
TEST_F(GreetingsRingTest, EveryFlareSitsAtItsOwnAngleWithAnyNumberPerRing) {
    for (const int32_t perRing : {24, 62, 63, 64, 100}) {
        ParticleRingParameters p = tunnel();
        p.spritesPerRing = perRing;
        ParticleRing ring(p);
        const float T = 2.7f;
        std::vector<Sprite> drawn;
        ring.forEachSprite(T, [&](const Sprite& s) { drawn.push_back(s); });

        std::vector<Vector> expected;
        const float step = p.depthSpan / float(p.ringCount);
        const float turn = float(kTwoPi / perRing);
        const float slide = std::fmod(p.depthSpeed * T, step);
        for (float k = 1.0f; k < p.depthSpan + 1.0f; k += step) {
            const float r = slide + k;
            const double d = 0.0001 * r * r * r;
            const double a = p.swirlByTime * T + p.swirlByDepth * d;
            const double R = p.radiusBase + 0.01 * d;
            for (float theta = 0.0f; theta < kTwoPi; theta += turn) {
                const double phi = p.spin * T + theta;
                expected.emplace_back(20.0 * std::cos(phi) + R * std::cos(a),
                                      20.0 * std::sin(phi) + R * std::sin(a / 2.0), d);
            }
        }
        ASSERT_EQ(drawn.size(), expected.size()) << perRing << " a ring";
        for (size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_EQ(drawn[i].position.x, expected[i].x) << perRing << " a ring, flare " << i;
            ASSERT_EQ(drawn[i].position.y, expected[i].y) << perRing << " a ring, flare " << i;
            ASSERT_EQ(drawn[i].position.z, expected[i].z) << perRing << " a ring, flare " << i;
        }
    }
}

TEST_F(GreetingsRingTest, EveryRingSlidesIntoTheNextPlaceEveryThreeEighthsOfAUnit) {
    // depthSpeed * T grows by the ring step 3 every 0.375 of T: halfway there each ring lies at
    // r = k + 1.5, and then the depths repeat (the swirl and spin keep turning).
    const std::vector<Sprite> start = spritesAt(0.0f);
    const std::vector<Sprite> halfway = spritesAt(0.1875f);
    const std::vector<Sprite> step = spritesAt(0.375f);
    ASSERT_EQ(halfway.size(), 1500u);
    ASSERT_EQ(step.size(), 1500u);
    for (size_t i = 0; i < 1500; i += 25) {
        const double r = 1.0 + 3.0 * double(i / 25) + 1.5;
        EXPECT_NEAR(halfway[i].position.z, 0.0001 * r * r * r, 1e-9) << "sprite " << i;
        EXPECT_NEAR(step[i].position.z, start[i].position.z, 1e-9) << "sprite " << i;
    }
    EXPECT_GT(std::fabs(step[0].position.x - start[0].position.x), 1.0) << "the flares have turned";
}

TEST_F(GreetingsRingTest, FlaresAddUpOnTheTargetAndTheDestructorReleasesFlareThenDriver) {
    // The ring keeps no depth: drawing the same moment twice adds the same layer twice.
    Bitmap once(W, H), twice(W, H);
    fill(once, 0);
    fill(twice, 0);
    ring->render(&once, 3.0f, 0);
    ring->render(&twice, 3.0f, 0);
    ring->render(&twice, 3.0f, 0);
    int lit = 0;
    for (int i = 0; i < W * H; ++i) {
        ASSERT_EQ(twice.pixels[i], pixelops::addSaturateReference(once.pixels[i], once.pixels[i]))
            << "pixel " << i;
        lit += once.pixels[i] != 0;
    }
    EXPECT_GT(lit, W * H / 20);

    const std::string release = parttest::standardOutputOf([&] { ring.reset(); });
    EXPECT_EQ(release, "deallocated internal Bitmap buffer \ndeleting a NewRenderDriver \n");
}

// The ring's render draws every flare once, as drawSprite does, in tunnels of many flares and of
// few.
TEST_F(GreetingsRingTest, RenderDrawsEveryFlareAsDrawSpriteDoes) {
    const struct {
        int32_t ringCount;
        int32_t spritesPerRing;
        float T;
    } cases[] = {
        {60, 24, 3.0f},  // the part's tunnel
        {0, 24, 20.0f},  // one ring of 25 flares at depth 0.0001 * 161^3
        {0, 0, 20.0f},   // one flare
    };
    for (const auto& c : cases) {
        ParticleRingParameters p = tunnel();
        p.ringCount = c.ringCount;
        p.spritesPerRing = c.spritesPerRing;
        ParticleRing ring(p);
        Bitmap drawn(W, H), expected(W, H);
        fill(drawn, 0);
        fill(expected, 0);
        ring.render(&drawn, c.T, 0);
        NewRenderDriver driver(&expected);
        ring.forEachSprite(
            c.T, [&](Sprite& s) { driver.drawSprite(&s, &expected, ParticleRing::kAlwaysInFront); });
        int lit = 0;
        for (int i = 0; i < W * H; ++i) {
            ASSERT_EQ(drawn.pixels[i], expected.pixels[i])
                << "pixel " << i << " of " << c.ringCount << " rings of " << c.spritesPerRing;
            lit += drawn.pixels[i] != 0;
        }
        EXPECT_GT(lit, 0) << c.ringCount << " rings of " << c.spritesPerRing;
    }
}

class GreetingsPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new GreetingsPart());
        trace = parttest::standardOutputOf([&] { part->init(&frame); });
    }

    // Renders at the part's own time u.
    void renderAtPartTime(float u) {
        part->start = 50.0f - u;
        part->render(&frame, 50.0f);
    }

    Bitmap frame{W, H};
    std::unique_ptr<GreetingsPart> part;
    std::string trace;
};

TEST_F(GreetingsPartTest, InitLoadsBlobFlareAndStripWithoutEvents) {
    EXPECT_TRUE(parttest::linesInOrder(trace,
                                       {
                                           "trying to load part6/envmap.jpg with loader number 1. \n",
                                           "trying to load Part6/particle.jpg with loader number 1. \n",
                                           "trying to load part6/greets.pcx with loader number 0. \n",
                                       }))
        << trace;

    ASSERT_NE(part->actions, nullptr);
    for (int order = 0; order < ActionTable::kOrders; ++order)
        for (int row = 0; row < ActionTable::kRows; ++row) ASSERT_EQ(part->actions->lookup(order, row), -1);

    // The strip is the picture as it is in its file.
    const Bitmap& greets = *part->greets();
    ASSERT_EQ(greets.width, kStripWidth);
    ASSERT_EQ(greets.height, kStripHeight);
    Bitmap file(kStripWidth, kStripHeight);
    VOR_ImageFactory().loadInto(&file, "part6/greets.pcx", kStripWidth, kStripHeight, false);
    EXPECT_TRUE(std::equal(greets.pixels, greets.pixels + kStripWidth * kStripHeight, file.pixels));

    // The blob is drawn through its environment map alone, opaque, and its rest copy is the
    // loaded shape with its normals.
    meshSurfaceObject& blob = *part->object();
    ASSERT_GT(blob.pointCount(), 100);
    ASSERT_EQ(part->scene()->objectCount(), 1);
    EXPECT_EQ(part->scene()->object(0), &blob);
    for (int32_t i = 0; i < blob.polygonCount(); ++i) {
        ASSERT_EQ(blob.polygon(i)->surface()->textureMask, 2u);
        ASSERT_EQ(blob.polygon(i)->surface()->blendFlags, 0u);
    }
    for (int32_t i = 0; i < blob.pointCount(); ++i) {
        const Vertex& r = part->rest()[i];
        ASSERT_EQ(r.position.x, blob.localVertex(i)->position.x);
        ASSERT_EQ(r.position.z, blob.localVertex(i)->position.z);
        ASSERT_EQ(r.normal.y, blob.localVertex(i)->normal.y);
    }
}

TEST_F(GreetingsPartTest, BlobSwingsAndTheCameraBreathesWithPartTime) {
    const struct { float u; } cases[] = {{0.0f}, {2.0f}, {13.5f}};
    for (const auto& c : cases) {
        renderAtPartTime(c.u);
        const double u = c.u;
        const Vector rotation = part->object()->rotation.getValue();
        const Vector position = part->object()->position.getValue();
        const Vector eye = part->scene()->camera(0)->position.getValue();
        EXPECT_NEAR(rotation.z, std::sin(0.1 * u) * 2.0 * M_PI, 1e-6) << "u = " << u;
        EXPECT_EQ(rotation.x, 0.0);
        EXPECT_NEAR(position.x, 10.0 * std::sin(u), 1e-6) << "u = " << u;
        EXPECT_NEAR(position.y, 10.0 * std::sin(0.5 * u), 1e-6) << "u = " << u;
        EXPECT_NEAR(eye.z, std::cos(0.8 * u) * 60.0 - 100.0, 1e-6) << "u = " << u;
        EXPECT_EQ(eye.x, 0.0);
    }
}

TEST_F(GreetingsPartTest, EachFrameStartsBlackAndEndsWithTheStripAddedOnTop) {
    // Whatever the target held is gone; the strip columns hold at least the strip's bytes.
    for (float u : {0.0f, 1.0f}) {
        fill(frame, 0xFFFFFFFFu);
        renderAtPartTime(u);
        const int firstRow = int(70.0f * u);
        int black = 0, blob = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint32_t p = frame.pixels[y * W + x];
                black += p == 0;
                if (x >= kStripLeft && x < kStripLeft + kStripWidth) {
                    const uint32_t s = part->greets()->pixels[(firstRow + y) * kStripWidth + x - kStripLeft];
                    ASSERT_TRUE(everyByteAtLeast(p, s)) << std::hex << p << " over strip " << s << std::dec
                                                        << " at u = " << u << ", " << x << ", " << y;
                }
            }
        }
        // Near the middle the blob hides the tunnel: pixels of its environment map.
        for (int y = H / 2 - 10; y < H / 2 + 10; ++y)
            for (int x = W / 2 - 10; x < W / 2 + 10; ++x) blob += frame.pixels[y * W + x] != 0;
        EXPECT_GT(black, W * H / 10) << "u = " << u;
        EXPECT_GT(blob, 300) << "u = " << u;
    }
}

TEST_F(GreetingsPartTest, RenderingTheSameMomentAgainDeformsFromRest) {
    renderAtPartTime(4.0f);
    const Vector once = *part->object()->source(7);
    renderAtPartTime(9.0f);
    renderAtPartTime(4.0f);
    const Vector again = *part->object()->source(7);
    EXPECT_EQ(once.x, again.x);
    EXPECT_EQ(once.y, again.y);
    EXPECT_EQ(once.z, again.z);
    EXPECT_NE(once.z, part->rest()[7].position.z);
}

}  // namespace
