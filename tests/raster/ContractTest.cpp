#include <gtest/gtest.h>
#include "RasterTestScene.h"
#include "engine/Sprite.h"

// Debug and sanitizer builds stop a caller that breaks the fillers' contract at the slot's
// entry, before anything is written. Release builds trust the caller, so these only run where
// the checks are compiled in.
#ifdef NDEBUG
TEST(Contract, ChecksAreCompiledOutOfReleaseBuilds) { GTEST_SKIP() << "release build: no contract checks"; }
#else
TEST(ContractDeathTest, BrokenCallersStopAtTheSlot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto texture = makeSolid(256, 256, 0);
    auto small = makeSolid(128, 128, 0);
    Bitmap wrongSize(256, 256);

    EXPECT_DEATH(
        {
            TestScene scene;
            TestTriangle t;
            t.at(0, 0, 0).at(1, 10, 0).at(2, 0, 10, 3.5);
            scene.driver.drawFlat(&t.polygon, &scene.target, 0);
        },
        "near plane");
    EXPECT_DEATH(
        {
            TestScene scene;
            TestTriangle t;
            t.at(0, 0, 0).at(1, 10, 0).at(2, 0, 10);
            scene.driver.drawFlat(&t.polygon, &wrongSize, 0);
        },
        "driver's size");
    EXPECT_DEATH(
        {
            TestScene scene;
            TestTriangle t;
            t.at(0, 0, 0).at(1, 10, 0).at(2, 0, 10);
            t.polygon.texture = small.get();
            scene.driver.drawTextured(&t.polygon, &scene.target, 0);
        },
        "256 x 256");
    EXPECT_DEATH(
        {
            TestScene scene;
            TestTriangle t;
            t.at(0, 0, 0).at(1, 10, 0).at(2, 0, 10);
            t.polygon.texture = texture.get();
            scene.driver.drawBumpEnvironment(&t.polygon, &scene.target, 0);
        },
        "needs a texture");
    EXPECT_DEATH(
        {
            TestScene scene;
            Sprite sprite;
            sprite.position = Vector(0, 0, 10);
            scene.driver.drawSprite(&sprite, &scene.target, 0);
        },
        "sprite needs an image");
}
#endif
