/*
 * Renders small scenes into a driver that records calls instead of drawing, then checks the order,
 * bias, transforms and sprite positions that arrive. Scene::render takes a time in seconds,
 * updates channels and matrices, and hands the shared frameCounter to the objects as their bias;
 * that counter outlives a scene, so the fixture zeroes it before each test. Other tests cover the
 * camera's view matrix, the limits of scenes and point clouds, and the lines printed by
 * destructors. The fixture captures stdout, and only one capture can run at a time, so a test that
 * captures it itself must not use the fixture.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>
#include "engine/ParticleSystem.h"
#include "engine/RenderDriver.h"
#include "engine/Scene.h"

namespace {

struct SpriteCall {
    Sprite* sprite;
    // Copied at the call, because a particle system reuses one sprite and moves it from point to
    // point.
    Vector position;
    Bitmap* target;
    int32_t bias;
};

class RecordingDriver : public RenderDriver {
public:
    void drawSprite(Sprite* sprite, Bitmap* target, int32_t bias) override {
        sprites.push_back({sprite, sprite->position, target, bias});
    }
    void clearDepth() override { ++clears; }

    std::vector<SpriteCall> sprites;
    int clears = 0;
};

struct DrawCall {
    int id;
    int32_t bias;
    Camera* camera;
};

// An object that notes each render it receives in a shared log.
class RecordingObject : public KeyframedObject {
public:
    RecordingObject(int id_, std::vector<DrawCall>* log_) : id(id_), log(log_) {}
    void render(Bitmap*, RenderDriver*, Camera* camera, double, int32_t bias) override {
        log->push_back({id, bias, camera});
    }
    bool isMesh() const override { return false; }
    uint8_t isMarked() const override { return 0; }
    void updateTransform() override { ++transforms; }

    int id;
    std::vector<DrawCall>* log;
    int transforms = 0;
};

// Compares x, y and z but not w. The tolerance absorbs the rounding of quarter turns, where
// cos(M_PI / 2) is about 6e-17 and not 0.
void expectVector(const Vector& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        frameCounter = 0;
        testing::internal::CaptureStdout();  // keep the destructor trace lines out of the report
    }
    void TearDown() override {
        const std::string output = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(output.c_str(), stdout);  // the failure messages went there too
    }
};

// Renders follow the pattern A, A, B: renders 0 and 16 fall to scene A, render 32 to B, so the
// clear goes to whichever driver meets the restart, and the other keeps its depth.
TEST_F(SceneTest, DepthClearsEverySixteenthRenderAcrossScenes) {
    std::vector<DrawCall> log;
    RecordingObject object(1, &log);
    Scene a, b;  // b has no objects and still counts
    a.addObject(&object);
    RecordingDriver driverA, driverB;

    std::vector<int> clearedAt;
    std::vector<int32_t> returned;
    for (int render = 0; render < 40; ++render) {
        const bool sceneA = render % 3 != 2;
        RecordingDriver& driver = sceneA ? driverA : driverB;
        const int before = driver.clears;
        returned.push_back((sceneA ? a : b).render(nullptr, &driver, 0.0));
        if (driver.clears != before) clearedAt.push_back(render);
    }
    EXPECT_EQ(clearedAt, (std::vector<int>{0, 16, 32}));
    EXPECT_EQ(driverA.clears, 2);
    EXPECT_EQ(driverB.clears, 1);
    // The return value is the counter after the render: render 15 returns 16, then render 16
    // starts again from 0, clears the depth and returns 1.
    for (int render = 0; render < 40; ++render) EXPECT_EQ(returned[render], render % 16 + 1) << render;
    for (const DrawCall& call : log) {
        EXPECT_GE(call.bias, 0);
        EXPECT_LE(call.bias, 15);
    }
    EXPECT_EQ(log[0].bias, 0);
    EXPECT_EQ(log[1].bias, 1);
}

TEST_F(SceneTest, DrawsInObjectOrderAndRefusesTheHundredAndFirst) {
    std::vector<DrawCall> log;
    std::vector<std::unique_ptr<RecordingObject>> objects;
    Scene scene;
    for (int i = 0; i < 101; ++i) {
        // The scene gets bare pointers; each object has its own allocation, so growing the vector
        // does not move it.
        objects.push_back(std::make_unique<RecordingObject>(i, &log));
        EXPECT_EQ(scene.addObject(objects.back().get()), i < 100 ? 0 : -1) << i;
    }
    EXPECT_EQ(scene.objectCount(), 100);
    RecordingDriver driver;
    // Starting at 7, the render gives all its objects the bias 7 and returns 8. It clears nothing,
    // as it does not start a new cycle of 16.
    frameCounter = 7;
    EXPECT_EQ(scene.render(nullptr, &driver, 0.0), 8);

    ASSERT_EQ(log.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(log[i].id, i);
        EXPECT_EQ(log[i].bias, 7);
        EXPECT_EQ(log[i].camera, scene.camera(0));
        EXPECT_EQ(objects[i]->transforms, 1);
    }
    EXPECT_EQ(objects[100]->transforms, 0);
    EXPECT_EQ(driver.clears, 0);
}

TEST_F(SceneTest, OnlyAnimatedChannelsFollowTheirKeys) {
    // A linear segment whose fractions at frames 32 and 48 are exact in single precision.
    Key k0(Vector(0, 0, 0), 0, 0), k1(Vector(128, 0, 0), 128, 1);
    KeyList keys;
    keys.push(&k0);
    keys.push(&k1);

    ParticleSystem moving(nullptr, 1, 1), still(nullptr, 1, 1);
    moving.animated = 1;
    moving.position.setKeys(keys);
    still.position.setKeys(keys);
    // Set to a value off the keys' path at frame 32, so that a channel updated by mistake would
    // show 32 instead of 3.
    still.position.setValue(Vector(3, 0, 0));

    Scene scene;
    scene.addObject(&moving);
    scene.addObject(&still);
    // At 16 frames a second, 2.0 seconds is frame 32 and 3.0 seconds is frame 48: 32 / 128 = 0.25
    // and 48 / 128 = 0.375 of the way along the segment.
    scene.setFramesPerSecond(16);
    scene.setCameraPosition(1, 2, 3);
    scene.setCameraRotation(0.1, 0.2, 0.3);
    scene.camera(0)->position.setKeys(keys);  // ignored while the camera is not animated

    RecordingDriver driver;
    scene.render(nullptr, &driver, 2.0);  // frame 32
    EXPECT_EQ(moving.position.getValue().x, 32.0);
    EXPECT_EQ(still.position.getValue().x, 3.0);
    // Row 3 of the matrix holds the translation, with x in column 0.
    EXPECT_EQ(still.world.at(3, 0), 3.0);  // the static object's matrix is still rebuilt
    EXPECT_EQ(moving.world.at(3, 0), 32.0);
    expectVector(scene.camera(0)->position.getValue(), 1, 2, 3);
    expectVector(scene.camera(0)->rotation.getValue(), 0.1, 0.2, 0.3);

    scene.camera(0)->setAnimated(1);
    scene.render(nullptr, &driver, 3.0);
    EXPECT_EQ(scene.camera(0)->position.getValue().x, 48.0);
    expectVector(scene.camera(0)->rotation.getValue(), 0.1, 0.2, 0.3);  // no keys: keeps its value
}

// Objects see the frame time rounded to a float, the camera the full double.
TEST_F(SceneTest, ObjectChannelsSeeSinglePrecisionFrames) {
    // The segment is a spline (linear is 0) because a linear one drops the fraction of the frame
    // and would give both channels the same value. The float nearest 1/3 is about 1e-8 too large,
    // which the range of 1e9 turns into a difference of roughly ten.
    Key k0(Vector(0, 0, 0), 0, 0), k1(Vector(1e9, 0, 0), 1, 0);
    KeyList keys;
    keys.push(&k0);
    keys.push(&k1);
    ParticleSystem object(nullptr, 1, 1);
    object.animated = 1;
    object.position.setKeys(keys);
    Scene scene;
    scene.addObject(&object);
    scene.setFramesPerSecond(1);
    Camera& camera = *scene.camera(0);
    camera.position.setKeys(keys);
    camera.setAnimated(1);

    RecordingDriver driver;
    const double t = 1.0 / 3.0;
    scene.render(nullptr, &driver, t);
    EXPECT_EQ(object.position.getValue().x, object.position.evaluate(static_cast<float>(t)).x);
    EXPECT_EQ(camera.position.getValue().x, camera.position.evaluate(t).x);
    EXPECT_NE(object.position.getValue().x, camera.position.getValue().x);
}

// A world point and where the view must put it, for a camera with the given position and rotation.
// The rotation holds pitch, heading and bank in x, y and z, in radians.
struct ViewCase {
    const char* what;
    Vector position, rotation, world, camera;
};

TEST(Camera, ViewTranslatesThenTurnsHeadingPitchBank) {
    const double q = M_PI / 2;
    // The last three cases give another answer if their steps are swapped. Translating first, (2,
    // 0, 0) becomes (1, 0, 0) and the heading turns it to (0, 0, 1); turning first would end at
    // (-1, 0, 2).
    const ViewCase cases[] = {
        {"moved back", {0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
        {"heading", {0, 0, 0}, {0, q, 0}, {1, 0, 0}, {0, 0, 1}},
        {"pitch", {0, 0, 0}, {q, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {"bank", {0, 0, 0}, {0, 0, q}, {1, 0, 0}, {0, -1, 0}},
        {"translation before rotation", {1, 0, 0}, {0, q, 0}, {2, 0, 0}, {0, 0, 1}},
        {"heading before pitch", {0, 0, 0}, {q, q, 0}, {1, 0, 0}, {0, 1, 0}},
        {"pitch before bank", {0, 0, 0}, {q, 0, q}, {0, -1, 0}, {0, 0, 1}},
    };
    // Each Camera prints as it is destroyed, and this test has no fixture to keep that out of the
    // report.
    testing::internal::CaptureStdout();
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        Camera camera;
        camera.position.setValue(c.position);
        camera.rotation.setValue(c.rotation);
        const Matrix view = camera.computeView();
        expectVector(transform(c.world, view), c.camera.x, c.camera.y, c.camera.z);
        expectVector(transform(c.world, camera.view), c.camera.x, c.camera.y, c.camera.z);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SceneTest, ParticleSystemDrawsEveryPointInCameraSpace) {
    // Scaled (1, 2, 1), turned about X, Y, Z by a quarter turn each in that order, moved by
    // (10, 0, 0): (0, 1, 0) -> (0, 2, 0) -> (0, 0, -2) -> (2, 0, 0) -> (0, -2, 0) -> (10, -2, 0).
    Vector a(0, 1, 0), b(0, 0, 0);
    ParticleSystem system(nullptr, 0.25, 0.5);
    ASSERT_EQ(system.addPoint(&a), 0);
    ASSERT_EQ(system.addPoint(&b), 0);
    system.scale.setValue(Vector(1, 2, 1));
    system.rotation.setValue(Vector(M_PI / 2, M_PI / 2, M_PI / 2));
    system.position.setValue(Vector(10, 0, 0));

    ParticleSystem empty(nullptr, 1, 1);
    Scene scene;
    scene.addObject(&system);
    scene.addObject(&empty);
    // A camera at z = -20 adds 20 to every z, so the first point goes from (10, -2, 0) to (10, -2,
    // 20).
    scene.setCameraPosition(0, 0, -20);
    RecordingDriver driver;
    Bitmap* target = reinterpret_cast<Bitmap*>(&driver);  // only passed through
    frameCounter = 5;
    scene.render(target, &driver, 0.0);

    ASSERT_EQ(driver.sprites.size(), 2u);
    expectVector(driver.sprites[0].position, 10, -2, 20);
    expectVector(driver.sprites[1].position, 10, 0, 20);
    // The render leaves the camera-space position in the point itself.
    expectVector(system.point(0)->position, 10, -2, 20);
    for (const SpriteCall& call : driver.sprites) {
        EXPECT_EQ(call.sprite, &system.sprite);
        EXPECT_EQ(call.target, target);
        EXPECT_EQ(call.bias, 5);
    }
    EXPECT_EQ(system.sprite.size.x, 0.25);
    EXPECT_EQ(system.sprite.size.y, 0.5);
    EXPECT_EQ(system.sprite.size.z, 0.0);
    EXPECT_EQ(system.sprite.image, nullptr);
}

TEST_F(SceneTest, PointCloudHoldsFiftyThousandPoints) {
    static Vector v(1, 2, 3);
    auto cloud = std::make_unique<ParticleSystem>(nullptr, 1, 1);
    // Every point gets the same source vector: duplicates are accepted, and source() hands back
    // the pointer that was passed in.
    for (int i = 0; i < PointCloud::capacity; ++i) ASSERT_EQ(cloud->addPoint(&v), 0);
    EXPECT_EQ(cloud->addPoint(&v), -1);
    EXPECT_EQ(cloud->pointCount(), 50000);
    EXPECT_EQ(cloud->source(49999), &v);
    EXPECT_EQ(cloud->point(49999)->position.z, 3.0);
    EXPECT_EQ(cloud->source(50000), nullptr);
    EXPECT_EQ(cloud->point(-1), nullptr);

    ParticleSystem few(nullptr, 1, 1);
    few.addPoint(&v);
    EXPECT_EQ(few.source(1), nullptr);  // below the capacity but past the count
}

TEST(SceneObjects, DestructorTraces) {
    // The inner block ends the camera's life before the output is read. Its own line comes first,
    // as a destructor's body runs before its members are destroyed; the two keyVector lines are
    // its position and rotation.
    testing::internal::CaptureStdout();
    { Camera camera; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deleted camera rotation matrix \n"
              "deallocated a keyVector \n"
              "deallocated a keyVector \n");

    // Three channels end here, position, rotation and scale, with one line each.
    testing::internal::CaptureStdout();
    { ParticleSystem system(nullptr, 1, 1); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deallocated TCB list \n"
              "deallocated a keyVector \n"
              "deallocated a keyVector \n"
              "deallocated a keyVector \n");
}

}  // namespace
