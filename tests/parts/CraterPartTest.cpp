#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameCounter.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "parts/CraterPart.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
constexpr double kHalfPi = 1.5707963267948966;
// The part's place in the show: it starts 38.4 s in.
constexpr float kStart = 38.4f;

void expectNear(const Vector& actual, double x, double y, double z, const std::string& what,
                double eps = 1e-4) {
    EXPECT_NEAR(actual.x, x, eps) << what;
    EXPECT_NEAR(actual.y, y, eps) << what;
    EXPECT_NEAR(actual.z, z, eps) << what;
}

class CraterPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new CraterPart());
        part->init(&frame);
        part->start = kStart;
    }

    // Renders at local time l (show time start + l).
    const Bitmap& renderAtLocal(float l) {
        part->render(&frame, kStart + l);
        return frame;
    }

    Camera* camera() const { return part->scene()->camera(0); }

    Bitmap frame{W, H};
    std::unique_ptr<CraterPart> part;
};

TEST_F(CraterPartTest, StartsLookingStraightDownOnTheLandscapeAndClouds) {
    renderAtLocal(0.0f);
    expectNear(camera()->position.getValue(), 0, 25, 0, "camera position at l = 0");
    expectNear(camera()->rotation.getValue(), kHalfPi, 0, 0, "camera rotation at l = 0");
    ASSERT_EQ(part->scene()->objectCount(), 2);
    EXPECT_EQ(part->scene()->object(0), part->landscape());
    EXPECT_EQ(part->scene()->object(1), part->clouds());

    // Further down the glide: u = 2 l, h = 40 sin(sqrt(u / 2)) + u + 25, m = -10 u,
    // p = pi/2 - 0.1 u, the three kept in single precision.
    renderAtLocal(3.0f);
    expectNear(camera()->position.getValue(), 0, float(40 * std::sin(std::sqrt(3.0)) + 6 + 25), -60,
               "camera position at l = 3", 1e-6);
    expectNear(camera()->rotation.getValue(), float(kHalfPi - 0.6), 0, 0, "camera rotation at l = 3", 1e-6);
}

// The picture transition draws the part during its last 1.75 s before the part's start.
TEST_F(CraterPartTest, DrawsTheLandscapeBeforeItsStartForTheTransitionIntoIt) {
    renderAtLocal(-1.5f);
    const Vector p = camera()->position.getValue();
    // u = -3: h = 40 sin 0 - 3 + 25, m = 30, p = pi/2 + 0.3.
    expectNear(p, 0, 22, 30, "camera position at l = -1.5");
    size_t lit = 0;
    for (int i = 0; i < W * H; ++i) lit += (frame.pixels[i] & 0x00FFFFFF) != 0;
    EXPECT_GT(lit, size_t(W * H / 2)) << "the transition would blend into a black frame";
}

TEST_F(CraterPartTest, BullAndFlaresJoinAfterTwoAndAHalfSecondsThenRiseAndSink) {
    renderAtLocal(2.5f);
    EXPECT_EQ(part->scene()->objectCount(), 2) << "u = 5 exactly: not yet";
    renderAtLocal(2.51f);
    ASSERT_EQ(part->scene()->objectCount(), 4);
    EXPECT_EQ(part->scene()->object(2), part->bull());
    EXPECT_EQ(part->scene()->object(3), part->flares());
    renderAtLocal(3.0f);
    EXPECT_EQ(part->scene()->objectCount(), 4) << "added once only";

    struct Case {
        float l;
        double bullHeight, flareScale, flareHeight;
    };
    // The bull climbs 0.2 per unit of u between u = 9 and 17 and then stays where it got to;
    // the flare scale runs through zero at l = 20 into mirrored rings.
    const Case cases[] = {
        {6.0f, 50.6, 3.5, 66.0},
        {8.4f, 50.0 + 0.2 * (16.8 - 9.0), 2.9, 56.4},
        {20.0f, 50.0 + 0.2 * (16.8 - 9.0), 0.0, 10.0},
        {24.0f, 50.0 + 0.2 * (16.8 - 9.0), -1.0, -6.0},
    };
    for (const Case& c : cases) {
        renderAtLocal(c.l);
        const std::string at = "l = " + std::to_string(c.l);
        expectNear(part->bull()->position.getValue(), 0, c.bullHeight, 0, "bull " + at);
        expectNear(part->flares()->scale.getValue(), c.flareScale, c.flareScale, c.flareScale,
                   "flare scale " + at);
        expectNear(part->flares()->position.getValue(), 0, c.flareHeight, 0, "flare position " + at);
    }
}

TEST_F(CraterPartTest, FlaresAreTenPointsEvenlyRoundACircleOfRadiusThirtyFive) {
    ASSERT_EQ(part->flares()->pointCount(), 10);
    expectNear(part->flarePoint(0), 35, 0, 0, "the ring starts on the x axis");
    // Neighbours, the last and the first included, are a tenth of a turn apart.
    const double chord = 70.0 * std::sin(M_PI / 10.0);
    for (int i = 0; i < 10; ++i) {
        const Vector& p = part->flarePoint(i);
        const Vector& q = part->flarePoint((i + 1) % 10);
        EXPECT_NEAR(std::hypot(p.x, p.z), 35.0, 1e-9) << i;
        EXPECT_EQ(p.y, 0.0) << i;
        EXPECT_NEAR(std::hypot(q.x - p.x, q.z - p.z), chord, 1e-4) << i;
    }
}

TEST_F(CraterPartTest, Camera2OrbitsTheBullFromTheMomentOfTheAction) {
    renderAtLocal(10.0f);
    part->onAction(CraterPart::kCamera2);
    EXPECT_EQ(part->state().cameraMode, 1);
    EXPECT_FLOAT_EQ(part->state().actionTime, 10.0f);

    // a = 0: the orbit starts on the x axis at radius 120, 70 up.
    renderAtLocal(10.0f);
    expectNear(camera()->position.getValue(), 120, 70, 0, "orbit at a = 0");
    expectNear(camera()->rotation.getValue(), 0.4, -kHalfPi, 0, "orbit rotation at a = 0");
    expectNear(part->bull()->rotation.getValue(), 0, 20, 0, "the bull turns with u");
    expectNear(part->bull()->position.getValue(), 0, 50, 0, "orbit resets the bull's climb");

    // a = 2: q = 16, r = 120 (sin 0.16 + 1); the camera climbs with q, the bull with q^2.
    renderAtLocal(12.0f);
    const double r = 120 * (std::sin(0.16) + 1);
    expectNear(camera()->position.getValue(), r * std::cos(2.2), 0.04 * 16 + 70, r * std::sin(2.2),
               "orbit at a = 2");
    expectNear(camera()->rotation.getValue(), 0.4, -2.2 - kHalfPi, 0, "orbit rotation at a = 2");
    expectNear(part->bull()->position.getValue(), 0, 0.000006 * 256 + 50, 0, "bull at a = 2", 1e-9);
}

TEST_F(CraterPartTest, Camera1GlidesAgainAndFlyAwayFreezesTheGlideAndSwingsTheLandscape) {
    renderAtLocal(10.0f);
    part->onAction(CraterPart::kCamera2);
    renderAtLocal(14.0f);
    part->onAction(CraterPart::kCamera1);
    EXPECT_EQ(part->state().cameraMode, 0);
    renderAtLocal(15.0f);
    expectNear(camera()->position.getValue(), 0, float(40 * std::sin(std::sqrt(15.0)) + 30 + 25), -300,
               "back on the glide of u", 1e-5);

    renderAtLocal(16.0f);
    part->onAction(CraterPart::kFlyAway);
    EXPECT_TRUE(part->state().flyAway);
    EXPECT_EQ(part->state().cameraMode, 0) << "FLYAWAY does not change the mode";

    // T = 16, a = 0.5: h = 40 sin 4 + 32 + 25, m = 60 - 320 - 80 sin 0.7, p = pi/2 - 3.2.
    const float t = kStart + 16.5f;
    part->render(&frame, t);
    expectNear(camera()->position.getValue(), 0, float(40 * std::sin(4.0) + 57),
               float(-260 - 80 * std::sin(0.7)), "fly-away camera", 1e-4);
    expectNear(camera()->rotation.getValue(), float(kHalfPi - 3.2), 0, 0, "fly-away pitch", 1e-6);
    expectNear(part->landscape()->rotation.getValue(), 0, kHalfPi * std::sin(1.0), 0, "landscape swing",
               1e-5);
    expectNear(part->bull()->rotation.getValue(), 0, 0, 4.0 * t, "the bull spins with show time");

    // The flag stays: an orbit and a glide later, the glide still uses the frozen formulas.
    part->onAction(CraterPart::kCamera2);
    renderAtLocal(18.0f);
    part->onAction(CraterPart::kCamera1);
    renderAtLocal(18.0f);
    expectNear(camera()->position.getValue(), 0, float(40 * std::sin(std::sqrt(18.0)) + 36 + 25), -300,
               "fly-away glide from the new action time", 1e-4);
}

TEST_F(CraterPartTest, SyncScriptNamesTheThreeCameraActions) {
    EXPECT_EQ(part->actions->findAction("camera1"), CraterPart::kCamera1);
    EXPECT_EQ(part->actions->findAction("CAMERA2"), CraterPart::kCamera2);
    EXPECT_EQ(part->actions->findAction("FlyAway"), CraterPart::kFlyAway);
    // In music order the script freezes the glide into the swing once, swings again from
    // later moments, then only starts the orbit: a swing started after the orbit would look
    // at the sky.
    std::vector<int> fired;
    for (int order = 0; order < ActionTable::kOrders; ++order)
        for (int row = 0; row < ActionTable::kRows; ++row)
            if (part->actions->lookup(order, row) >= 0) fired.push_back(part->actions->lookup(order, row));
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired.front(), CraterPart::kFlyAway);
    const auto firstOrbit = std::find(fired.begin(), fired.end(), int(CraterPart::kCamera2));
    ASSERT_NE(firstOrbit, fired.end());
    EXPECT_GT(std::count(fired.begin(), firstOrbit, int(CraterPart::kCamera1)), 0) << "no second swing";
    for (auto i = firstOrbit; i != fired.end(); ++i)
        EXPECT_EQ(*i, CraterPart::kCamera2) << "event " << (i - fired.begin());
}

TEST_F(CraterPartTest, CraterDipsInRingsInsideTheRimAndLiesFlatBeyond) {
    CraterHeight crater;
    const double rim = -23.0 * std::sin(5.0);
    struct Case {
        float x, z;
        double height;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0},
        {10.0f, 0.0f, -(std::sin(0.2) * 8.6)},
        {30.0f, 40.0f, rim},  // r^2 = 2500: on the rim
        {0.0f, -20.0f, -(std::sin(0.8) * 10.4)},
        {-90.0f, 60.0f, rim},
    };
    for (const Case& c : cases) EXPECT_NEAR(crater.heightAt(c.x, c.z), c.height, 1e-9) << c.x << ", " << c.z;
    EXPECT_NEAR(rim, 22.055, 1e-3);
    EXPECT_NEAR(crater.heightAt(49.999f, 0.0f), rim, 0.01) << "no step at the rim";

    // The landscape's points lie on that height field (x and z are the grid's own).
    meshSurfaceObject* land = part->landscape();
    ASSERT_EQ(land->pointCount(), 16 * 16);
    for (int32_t i = 0; i < land->pointCount(); ++i) {
        const Vector& p = land->localVertex(i)->position;
        EXPECT_NEAR(p.y, crater.heightAt(float(p.x), float(p.z)), 1e-9) << "point " << i;
    }
}

TEST_F(CraterPartTest, CloudSheetIsFlatAdditiveAndAboveTheCrater) {
    meshSurfaceObject* clouds = part->clouds();
    ASSERT_GT(clouds->polygonCount(), 0);
    for (int32_t i = 0; i < clouds->polygonCount(); ++i) {
        const uint32_t flags = clouds->polygon(i)->surface()->blendFlags;
        EXPECT_EQ(flags & 0x0C, 0x0Cu) << "polygon " << i;
    }
    for (int32_t i = 0; i < clouds->pointCount(); ++i) EXPECT_EQ(clouds->localVertex(i)->position.y, 0.0);
    expectNear(clouds->position.getValue(), 20, 10, 0, "cloud sheet position");
    EXPECT_EQ(part->landscape()->polygon(0)->surface()->blendFlags & 0x04, 0u)
        << "the landscape stays opaque";
}

TEST_F(CraterPartTest, ClearsItsOwnDepthEvery128thRender) {
    // A sentinel nearer than anything the part draws survives until the part's own clear.
    // The scene's clear is kept out of the way by holding the shared counter off its reset.
    auto renderWithSentinel = [&](int n) {
        frameCounter = 1;
        part->driver()->depthBuffer.at(0, 0) = 1e9f;
        renderAtLocal(float(n) * 0.01f);
        return part->driver()->depthBuffer.at(0, 0);
    };
    for (int n = 1; n < 128; ++n) ASSERT_EQ(renderWithSentinel(n), 1e9f) << "render " << n;
    EXPECT_LT(renderWithSentinel(128), 1e9f) << "render 128 clears";
    EXPECT_EQ(renderWithSentinel(129), 1e9f);
    frameCounter = 0;
}

TEST_F(CraterPartTest, DestructorDeletesTheSceneObjectsInOrderThenTheDriver) {
    Bitmap other(W, H);
    std::unique_ptr<CraterPart> doomed(new CraterPart());
    parttest::standardOutputOf([&] { doomed->init(&other); });
    doomed->start = 0.0f;
    doomed->render(&other, 3.0f);
    const std::string release = parttest::standardOutputOf([&] { doomed.reset(); });
    EXPECT_TRUE(parttest::linesInOrder(
        release, {"deallocating a sex scene \n", "deleting object 0 \n", "about to delete a mesh object \n",
                  "deleting object 1 \n", "deleting object 2 \n", "deleting object 3 \n",
                  "deallocated TCB list \n", "deleting a NewRenderDriver \n", "deallocated part3 \n"}));
    EXPECT_EQ(release.compare(0, 26, "deallocating a sex scene \n"), 0);
    EXPECT_EQ(release.find("deleting object 4"), std::string::npos);

    // A part that ends before the bull joins still lets go of it (the leak checker watches).
    std::unique_ptr<CraterPart> early(new CraterPart());
    parttest::standardOutputOf([&] { early->init(&other); });
    const std::string earlyRelease = parttest::standardOutputOf([&] { early.reset(); });
    EXPECT_EQ(earlyRelease.find("deleting object 2"), std::string::npos);
    EXPECT_TRUE(
        parttest::linesInOrder(earlyRelease, {"deleting object 1 \n", "deleting a NewRenderDriver \n",
                                              "about to delete a mesh object \n", "deallocated part3 \n"}));
}

}  // namespace
