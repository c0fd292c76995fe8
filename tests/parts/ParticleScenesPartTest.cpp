#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "parts/ParticleScenesPart.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
using Part = ParticleScenesPart;

void expectNear(const Vector& actual, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(actual.x, x, 1e-5) << what;
    EXPECT_NEAR(actual.y, y, 1e-5) << what;
    EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

// The white flash over picture p at factor f: p weighted by f, white (0x00FFFFFF) by 255 - f,
// every byte on its own.
uint32_t flashed(uint32_t p, uint32_t f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t white = shift < 24 ? 255u : 0u;
        out |= (((p >> shift & 0xFF) * f + white * (255 - f)) >> 8) << shift;
    }
    return out;
}

TEST(ParticleShellPoint, PointsAtTheRadiusAlongTheDrawnDirectionAndNeverNaN) {
    const struct {
        int32_t dx, dy, dz;
        double radius, x, y, z;
    } cases[] = {
        {3, 0, -4, 10.0, 6.0, 0.0, -8.0},
        {-32767, 0, 0, 280.0, -280.0, 0.0, 0.0},
        {0, 0, 0, 22.0, 0.0, 0.0, 0.0},  // six equal draws in pairs: the point stays central
    };
    for (const auto& c : cases) {
        expectNear(
            Part::shellPoint(c.dx, c.dy, c.dz, c.radius), c.x, c.y, c.z,
            "direction " + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ", " + std::to_string(c.dz));
    }
}

class ParticleScenesPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new Part());
        part->init(&frame);
    }

    // Renders at the part's local time l (start chosen so that t - start = l).
    std::vector<uint32_t> renderAt(float l) {
        part->start = 100.0f - l;
        part->render(&frame, 100.0f);
        return std::vector<uint32_t>(frame.pixels, frame.pixels + W * H);
    }

    void fireAt(float l, int action) {
        renderAt(l);
        part->onAction(action);
    }

    // Every pixel of the frame is picture flashed at factor f.
    void expectFrameFlashed(const std::vector<uint32_t>& picture, uint32_t f, const std::string& what) {
        for (int i = 0; i < W * H; ++i) {
            ASSERT_EQ(frame.pixels[i], flashed(picture[i], f)) << what << " at " << i % W << ", " << i / W;
        }
    }

    Bitmap frame{W, H};
    std::unique_ptr<Part> part;
};

TEST_F(ParticleScenesPartTest, InitNamesItsActionsAndJoinsTheFourSystemsToEveryScene) {
    EXPECT_STREQ(part->label, "PARTICLE ORGY");
    const char* names[] = {"CAMERA1", "CAMERA2", "CAMERA3", "CAMERA4", "FLASHWHITE", "BIGGERTORUS"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(part->actions->findAction(names[i]), i) << names[i];
    EXPECT_EQ(part->actions->lookup(14, 0), Part::kFlashWhite) << "the sync script is loaded";

    const int fps[] = {40, 25, 25};
    for (int s = 0; s < Part::kSceneCount; ++s) {
        Scene* scene = part->scene(s);
        EXPECT_EQ(scene->getFramesPerSecond(), fps[s]) << "scene " << s;
        const int n = scene->objectCount();
        ASSERT_GT(n, 4) << "scene " << s << " has meshes of its own";
        for (int j = 0; j < n - 4; ++j)
            EXPECT_TRUE(scene->object(j)->isMesh()) << "scene " << s << " object " << j;
        // Drawn after the meshes, in this order.
        EXPECT_EQ(scene->object(n - 4), part->blue());
        EXPECT_EQ(scene->object(n - 3), part->greenSmall());
        EXPECT_EQ(scene->object(n - 2), part->knot());
        EXPECT_EQ(scene->object(n - 1), part->greenLarge());
    }
    EXPECT_EQ(part->greenSmall()->image, part->greenLarge()->image) << "one green picture";
    EXPECT_EQ(part->flashImage()->pixels[W * H - 1], 0x00FFFFFFu);
}

TEST_F(ParticleScenesPartTest, KnotWindsTwiceRoundInSixHundredPointsAndTheShellsHoldTheirCounts) {
    ParticleSystem& knot = *part->knot();
    ASSERT_EQ(knot.pointCount(), 600);
    // s = 0: E = 1.3; s = pi / 6 (point 50): E = 1, (6 cos(pi / 3), 6 sin(pi / 3), 3.84).
    expectNear(*knot.source(0), 7.8, 0.0, 0.0, "knot point 0");
    expectNear(*knot.source(50), 3.0, 5.196152, 3.84, "knot point 50");
    EXPECT_EQ(part->blue()->pointCount(), 300);
    EXPECT_EQ(part->greenSmall()->pointCount(), 200);
    EXPECT_EQ(part->greenLarge()->pointCount(), 3400);
}

TEST_F(ParticleScenesPartTest, ShellsTakeSixDrawsAPointInLayerOrderAsTheLastDrawsOfInit) {
    // A part initialised from the start of the program's sequence. The scenes draw numbers of
    // their own before the shells, so the shells' first draw is found by its first point; from
    // there every point is (r5 - r6, r3 - r4, r1 - r2) of the next six, layer after layer, and
    // nothing is drawn after the last one.
    resetRandom();
    Bitmap other(W, H);
    Part fresh;
    fresh.init(&other);
    const int32_t next = randomNumber();

    std::vector<int32_t> sequence(1 << 20);
    uint32_t state = 1;
    for (int32_t& n : sequence) {
        state = state * 214013u + 2531011u;
        n = int32_t(state >> 16 & 0x7FFF);
    }
    auto pointAt = [&](size_t o, double radius) {
        Vector d(sequence[o + 4] - sequence[o + 5], sequence[o + 2] - sequence[o + 3],
                 sequence[o] - sequence[o + 1]);
        return d.normalise() * radius;
    };
    auto same = [](const Vector& a, const Vector& b) {
        return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
    };

    size_t o = 0;
    const Vector& first = *fresh.blue()->source(0);
    while (o + 6 * 4500 < sequence.size() && !same(pointAt(o, 22.0), first)) ++o;
    ASSERT_LT(o + 6 * 4500, sequence.size()) << "the first blue point is no six consecutive draws";

    const struct {
        ParticleSystem* system;
        int from, count;
        double radius;
    } layers[] = {
        {fresh.blue(), 0, 200, 22.0},
        {fresh.greenSmall(), 0, 100, 14.0},
        {fresh.greenSmall(), 100, 100, 18.0},
        {fresh.blue(), 200, 100, 22.0},
        {fresh.greenLarge(), 0, 700, 100.0},
        {fresh.greenLarge(), 700, 800, 160.0},
        {fresh.greenLarge(), 1500, 200, 220.0},
        {fresh.greenLarge(), 1700, 500, 240.0},
        {fresh.greenLarge(), 2200, 1200, 280.0},
    };
    for (const auto& layer : layers) {
        for (int i = layer.from; i < layer.from + layer.count; ++i, o += 6) {
            ASSERT_TRUE(same(*layer.system->source(i), pointAt(o, layer.radius)))
                << "point " << i << " of radius " << layer.radius;
        }
    }
    EXPECT_EQ(next, sequence[o]);
}

TEST_F(ParticleScenesPartTest, WithoutActionsTheFirstScenePlaysAtFortyFramesAndNothingFlashes) {
    const std::vector<uint32_t> picture = renderAt(2.0f);
    Camera& camera = *part->scene(0)->camera(0);
    ASSERT_TRUE(camera.animated);
    const Vector expected = camera.position.evaluate(80.0);
    expectNear(camera.position.getValue(), expected.x, expected.y, expected.z, "scene 0 at frame 80");
    expectNear(part->knot()->scale.getValue(), 1.0, 1.0, 1.0, "knot at rest");
    expectNear(part->knot()->rotation.getValue(), 2.8, 2.6, 3.0, "knot turned by (1.4, 1.3, 1.5) l");

    // A flash would lift every pixel off black; a good part of this one, close inside the
    // shells, is still the black background.
    int black = 0, lit = 0;
    for (uint32_t p : picture) (p == 0 ? black : lit) += 1;
    EXPECT_GT(black, W * H / 5);
    EXPECT_GT(lit, 1000) << "the balls and flares show";
}

TEST_F(ParticleScenesPartTest, CameraActionsSwitchScenesAndRestartThemAtFrameZero) {
    renderAt(5.0f);
    const Vector sceneZeroCamera = part->scene(0)->camera(0)->position.getValue();
    const struct {
        int action;
        float at, later;
        int scene;
    } cases[] = {
        {Part::kCamera2, 5.0f, 7.0f, 1},
        {Part::kCamera3, 9.0f, 9.5f, 2},
        {Part::kCamera4, 10.0f, 11.0f, 2},  // an event only: scene 2 goes on from 9.0
        {Part::kCamera1, 12.0f, 12.5f, 0},
    };
    for (const auto& c : cases) {
        fireAt(c.at, c.action);
        EXPECT_EQ(part->state().scene, c.scene) << "action " << c.action;
        const float switchedAt = part->state().switchTime;
        Scene& scene = *part->scene(c.scene);
        Camera& camera = *scene.camera(0);
        for (float l : {c.at, c.later}) {
            renderAt(l);
            const Vector expected = camera.position.evaluate(double(scene.getFramesPerSecond()) *
                                                             (l - switchedAt));
            expectNear(camera.position.getValue(), expected.x, expected.y, expected.z,
                       "action " + std::to_string(c.action) + " at l = " + std::to_string(l));
        }
        if (c.action == Part::kCamera2) {
            expectNear(camera.position.getValue(), camera.position.evaluate(50.0).x,
                       camera.position.evaluate(50.0).y, camera.position.evaluate(50.0).z,
                       "two seconds into scene 1 is frame 50");
            expectNear(part->scene(0)->camera(0)->position.getValue(), sceneZeroCamera.x, sceneZeroCamera.y,
                       sceneZeroCamera.z, "scene 0 is no longer rendered");
        }
    }
}

TEST_F(ParticleScenesPartTest, FlashFadesFromWhiteOverFourWholeSecondsFromTheTruncatedTime) {
    // Before any action the flash time is 0 and nothing fades; the first action of any kind
    // then shows the tail of a fade that began at local time 0.
    std::vector<uint32_t> picture = renderAt(3.5f);
    fireAt(3.5f, Part::kCamera4);
    renderAt(3.5f);
    expectFrameFlashed(picture, 220, "an event at 3.5");  // trunc(63 x 3.5)

    // FLASHWHITE at 12.7 sets flash time 12. Each reference picture is taken while the flash
    // time is 3 (long past), then the flash is fired again at 12.7. (Every action here comes
    // after the first second, so the knot keeps its size and the pictures differ only by the
    // flash.)
    const struct {
        float l;
        uint32_t factor;  // 255: no fade at all
    } cases[] = {{12.7f, 44}, {14.5f, 157}, {15.99f, 251}, {16.0f, 255}, {20.0f, 255}};
    for (const auto& c : cases) {
        fireAt(3.5f, Part::kFlashWhite);
        ASSERT_EQ(part->state().flashTime, 3);
        picture = renderAt(c.l);
        fireAt(12.7f, Part::kFlashWhite);
        ASSERT_EQ(part->state().flashTime, 12);
        renderAt(c.l);
        const std::string what = "l = " + std::to_string(c.l);
        if (c.factor == 255) {
            for (int i = 0; i < W * H; ++i) ASSERT_EQ(frame.pixels[i], picture[i]) << what << " at " << i;
        } else {
            expectFrameFlashed(picture, c.factor, what);
        }
    }
}

TEST_F(ParticleScenesPartTest, BiggerTorusHoldsTheKnotAtTwiceItsSizeForASecondThenShrinksItOnce) {
    fireAt(30.2f, Part::kBiggerTorus);
    EXPECT_EQ(part->state().swellTime, 30);
    const struct {
        float l;
        double x, yz;
    } steps[] = {
        {30.5f, 2.0, 2.0},   {31.0f, 2.0, 2.0},  // d = 0
        {31.5f, 1.85, 1.8},                      // d = 0.5
        {34.4f, 0.98, 0.64},                     // d = 3.4: x is now below 1 ...
        {35.0f, 0.98, 0.64},                     // ... so the shrink has stopped
    };
    for (const auto& s : steps) {
        renderAt(s.l);
        expectNear(part->knot()->scale.getValue(), s.x, s.yz, s.yz, "l = " + std::to_string(s.l));
    }
    expectNear(part->knot()->rotation.getValue(), 1.4 * 35.0, 1.3 * 35.0, 1.5 * 35.0, "rotation at l = 35");
}

TEST_F(ParticleScenesPartTest, InitAndDestructorTraceTheirStepsAndDeleteTheSharedSystemsOnce) {
    Bitmap other(W, H);
    Part* doomed = nullptr;
    const std::string loading = parttest::standardOutputOf([&] {
        doomed = new Part();
        doomed->init(&other);
    });
    EXPECT_TRUE(
        parttest::linesInOrder(loading, {
                                            "trying to load part2/purpfla64.pcx with loader number 0. \n",
                                            "trying to load part2/grfla32.pcx with loader number 0. \n",
                                            "trying to load part2/bluefla32.pcx with loader number 0. \n",
                                            "loaded images ok \n",
                                            "entering lwstoscene \n",
                                            "entering lwstoscene \n",
                                            "entering lwstoscene \n",
                                            "deallocating an lws loader \n",
                                            "deallocating an lws loader \n",
                                            "deallocating an lws loader \n",
                                        }));

    std::vector<std::string> expected;
    for (int s = 0; s < Part::kSceneCount; ++s) {
        expected.push_back("deallocating a sex scene \n");
        for (int j = 0; j < doomed->scene(s)->objectCount(); ++j)
            expected.push_back("deleting object " + std::to_string(j) + " \n");
    }
    expected.push_back("deallocated part2 \n");
    // Deleting a shared system twice would not get this far under the sanitizers.
    const std::string release = parttest::standardOutputOf([&] { delete doomed; });
    EXPECT_TRUE(parttest::linesInOrder(release, expected)) << release;
}

}  // namespace
