/*
 * Checks what the drawing methods rest on: projection to screen coordinates, the depth buffer's
 * start and clearing, slots that draw nothing, and the line printed on deletion. The depth buffer
 * holds 1 / z plus the bias passed to the draw call, so a larger value wins and a cleared 0 loses
 * to anything drawn in front of the camera. The last test draws repeatedly into one scene, so its
 * expected colours depend on the order of its calls.
 */
#include <gtest/gtest.h>
#include "RasterTestScene.h"
#include "engine/Sprite.h"

TEST(Driver, ProjectsWithTheWidthOnBothAxesAndKeepsZ) {
    TestScene scene;
    struct Case {
        Vector camera;
        double sx, sy;
    };
    // The centre is (256, 128) and the scale 512 / z: (5, 0, 10) gives x = 256 + 5 * 512 / 10 =
    // 512, and (-2, -1, 4) gives y = 128 + 1 * 512 / 4 = 256.
    const Case cases[] = {
        {Vector(0, 0, 10), 256, 128},
        {Vector(5, 0, 10), 512, 128},
        {Vector(0, 5, 10), 256, -128},  // +y is up; the y scale uses the width too
        {Vector(-2, -1, 4), 0, 256},
    };
    for (const Case& c : cases) {
        const Vertex v = scene.driver.project(c.camera);
        EXPECT_DOUBLE_EQ(v.position.x, c.sx);
        EXPECT_DOUBLE_EQ(v.position.y, c.sy);
        EXPECT_DOUBLE_EQ(v.position.z, c.camera.z);
        EXPECT_EQ(v.normal.x, 0.0);
        EXPECT_EQ(v.normal.y, 0.0);
        EXPECT_EQ(v.normal.z, 0.0);
    }
}

TEST(Driver, StartsClearedAndClearDepthWritesZeros) {
    TestScene scene;
    EXPECT_EQ(scene.driver.width, kW);
    EXPECT_EQ(scene.driver.height, kH);
    EXPECT_EQ(scene.driver.perspectiveFlag, 0);
    for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(scene.driver.depthBuffer.data()[i], 0.0f);

    TestTriangle t;
    t.at(0, 0, 0, 10).at(1, 511, 0, 10).at(2, 0, 255, 10);
    t.polygon.colour = 0x00ABCDEF;
    // Dirties the buffer first; otherwise the check after clearDepth would pass on the zeros it
    // started with.
    scene.driver.drawFlat(&t.polygon, &scene.target, 5);
    EXPECT_FLOAT_EQ(scene.depth(1, 1), 0.1f + 5.0f);
    scene.driver.clearDepth();
    for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(scene.driver.depthBuffer.data()[i], 0.0f);
}

TEST(Driver, EmptySlotsDrawNothing) {
    TestScene scene(0x00112233);
    TestTriangle t;
    t.at(0, 0, 0).at(1, 511, 0).at(2, 0, 255);
    t.polygon.colour = 0x00FFFFFF;
    RenderDriver& slots = scene.driver;
    slots.reservedSlot0(&t.polygon, &scene.target, 0);
    slots.reservedSlot3(&t.polygon, &scene.target, 0);
    slots.reservedSlot6(&t.polygon, &scene.target, 0);
    slots.reservedSlot7(&t.polygon, &scene.target, 0);
    EXPECT_EQ(scene.countPixelsNot(0x00112233), 0);
}

TEST(Driver, DestructorPrintsItsTraceLineOnce) {
    Bitmap target(kW, kH);
    RenderDriver* driver = new NewRenderDriver(&target);
    testing::internal::CaptureStdout();
    delete driver;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deleting a NewRenderDriver \n");
}

TEST(Driver, DepthRuleIsStrictWithinAFrameAndTheBiasLetsLaterFramesWin) {
    TestScene scene;
    // Stored depths run 0.1, then 0.1 and 0.05 are refused, 0.2 replaces it, and 0.001 + 1 beats
    // 0.2.
    auto drawAt = [&scene](double z, uint32_t colour, int32_t bias) {
        TestTriangle t;
        t.at(0, 100, 50, z).at(1, 200, 50, z).at(2, 100, 150, z);
        t.polygon.colour = colour;
        scene.driver.drawFlat(&t.polygon, &scene.target, bias);
        return scene.pixel(120, 70);
    };
    EXPECT_EQ(drawAt(10, 0x00000001, 0), 0x00000001u);
    EXPECT_EQ(drawAt(10, 0x00000002, 0), 0x00000001u) << "same depth, same frame: the first stays";
    EXPECT_EQ(drawAt(20, 0x00000003, 0), 0x00000001u) << "farther, same frame: hidden";
    EXPECT_EQ(drawAt(5, 0x00000004, 0), 0x00000004u) << "nearer, same frame: drawn";
    EXPECT_EQ(drawAt(1000, 0x00000005, 1), 0x00000005u) << "one frame later: drawn even far away";
}
