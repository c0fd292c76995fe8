/*
 * Checks what LwsLoader::buildScene makes of a parsed LightWave scene: a mesh for each object,
 * channels filled from the motion keys, and a camera. A test first loads the scene text and then
 * builds; object files are opened in that second step, relative to the working directory, so
 * scenes that name objects are built inside inDirectory. The scene outlives its loader and is
 * released with destroy. Key values are compared exactly, which fixes how numbers are converted
 * and ordered.
 */
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "LwoBytes.h"
#include "TestSupport.h"
#include "engine/Scene.h"
#include "lightwave/LwsLoader.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

namespace {

// Runs the body with the working directory set to dir: scene files name their objects
// relative to where the show runs.
void inDirectory(const std::string& dir, const std::function<void()>& body) {
    // The working directory belongs to the whole process, so the old one is put back for whatever
    // runs next.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    body();
    std::filesystem::current_path(before);
}

const char* kHeader = "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nPreviewFirstFrame 1\n";

const Key* key(const keyVector& channel, int i) { return channel.keyList()->get(i); }

// The cast is unchecked; it holds because buildScene makes a meshSurfaceObject for each LoadObject
// line.
meshSurfaceObject* mesh(Scene& scene, int i) { return static_cast<meshSurfaceObject*>(scene.object(i)); }

// Deleting the scene does not delete its objects, so they go first, while the scene can still hand
// them out.
void destroy(Scene* scene) {
    capture([&] {
        for (int i = 0; i < scene->objectCount(); ++i) delete scene->object(i);
        delete scene;
    });
}

}  // namespace

TEST(SceneBuilder, SceneWithoutObjectsOrCameraKeys) {
    LwsLoader loader;
    capture([&] { loader.loadFromText(kHeader, std::strlen(kHeader), "empty.lws"); });
    Scene* scene = nullptr;
    Captured c = capture([&] { scene = loader.buildScene(); });
    // No "iterating iteration" line appears, because there is no object to loop over.
    EXPECT_EQ(c.out, "entering lwstoscene \ncamera stuff \ndone camera stuff \nabout to return \n");
    EXPECT_EQ(scene->objectCount(), 0);
    Camera* camera = scene->camera(0);
    EXPECT_EQ(camera->animated, 0);  // nothing to animate it with: it stays where it is put
    EXPECT_EQ(camera->position.getValue().z, -10.0);
    EXPECT_EQ(camera->rotation.getValue().x, 0.0);
    destroy(scene);
}

TEST(SceneBuilder, RealSceneKeysEachObjectAndTheCamera) {
    VT_NEEDS_SHARED_TESTDATA();
    Scene* scene = nullptr;
    Captured c;
    inDirectory(VT_SHARED_TESTDATA "/lightwave", [&] {
        LwsLoader loader;
        capture([&] { loader.load("ballcone.lws"); });
        c = capture([&] { scene = loader.buildScene(); });
    });
    // The lightwave object is deleted before the mesh's keys are set, so no later step may reach
    // back into it. The text runs on to "iterating iteration 1" to show that the second object
    // starts only after the first is in the scene.
    const std::string firstObject =
        "entering lwstoscene \n"
        "iterating iteration 0 \n"
        "found 266 vertices \n"
        "loaded object \n"
        "deleted a lightwave object \n"
        "created meshsurfaceobject \n"
        "have set position keyframes \n"
        "allocated keyframelist \n"
        "have set rotation keyframes \n"
        "allocated keyframelist \n"
        "have set scale keyframes \n"
        "allocated keyframelist \n"
        "setting object initial keys \n"
        "done setting object initial keys \n"
        "adding object to scene \n"
        "done adding object to scene \n"
        "iterating iteration 1 \n";
    EXPECT_EQ(c.out.substr(0, firstObject.size()), firstObject);
    EXPECT_NE(
        c.out.find("done adding object to scene \ncamera stuff \ndone camera stuff \nabout to return \n"),
        std::string::npos);

    ASSERT_EQ(scene->objectCount(), 2);
    meshSurfaceObject* ball = mesh(*scene, 0);
    meshSurfaceObject* cone = mesh(*scene, 1);
    EXPECT_EQ(ball->polygonCount(), 528);
    EXPECT_EQ(cone->polygonCount(), 48);
    // One key is enough to count as animated: the ball has a single position key.
    EXPECT_EQ(ball->animated, 1);
    // Each object has channels of its own, in file order.
    EXPECT_EQ(ball->position.keyList()->count(), 1);
    ASSERT_EQ(cone->position.keyList()->count(), 3);
    EXPECT_EQ(key(cone->position, 1)->time, 30.0);
    EXPECT_EQ(key(cone->position, 2)->time, 59.0);
    // Numbers are read as float and stored as double, so the literal goes the same way; 18.11593
    // written as a double differs in its low digits and would fail the exact comparison.
    EXPECT_EQ(key(cone->position, 1)->value.x, double(18.11593f));
    // Angles are degrees in the file and radians in the key; the factor is pi / 180.
    EXPECT_EQ(key(cone->rotation, 1)->value.x, double(78.10001f) * 0.017453292519943295);
    EXPECT_EQ(key(cone->rotation, 1)->value.y, double(-8.899995f) * 0.017453292519943295);
    EXPECT_EQ(key(cone->rotation, 1)->value.z, double(-52.8f) * 0.017453292519943295);
    EXPECT_EQ(key(cone->scale, 2)->value.y, 1.0);
    // The current values start at the first key.
    EXPECT_EQ(cone->position.getValue().x, double(87.0955f));
    EXPECT_EQ(cone->scale.getValue().x, 1.0);

    Camera* camera = scene->camera(0);
    EXPECT_EQ(camera->animated, 1);
    ASSERT_EQ(camera->position.keyList()->count(), 3);
    EXPECT_EQ(key(camera->position, 2)->time, 60.0);
    EXPECT_EQ(key(camera->rotation, 2)->value.y, double(-75.70002f) * 0.017453292519943295);
    EXPECT_EQ(camera->position.getValue().z, -10.0);  // the first render takes it from the keys

    // Through the real driver, the scene shows its objects at the start and in mid-flight.
    Bitmap frame(512, 256);
    for (double t : {0.0, 1.0}) {
        // The fill colour marks untouched pixels. It is laid down again before each render, so
        // pixels drawn at the first time are not counted for the second.
        std::fill(frame.pixels, frame.pixels + 512 * 256, 0x00FF00FFu);
        capture([&] {
            NewRenderDriver driver(&frame);
            scene->render(&frame, &driver, t);
        });
        long drawn = std::count_if(frame.pixels, frame.pixels + 512 * 256,
                                   [](uint32_t p) { return p != 0x00FF00FFu; });
        EXPECT_GT(drawn, 200) << t;
    }
    destroy(scene);
}

TEST(SceneBuilder, KeysConvertDegreesFramesAndTheirOrder) {
    TempDir dir;
    Bytes tri = lwob(Bytes()
                         .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                         .chunk("POLS", polygons({{0, 1, 2}}))
                         .chunk("SURF", Bytes().name("S")));
    // buildScene opens the object by name, so it has to be a real file, and dir must last until
    // the scene is built.
    std::FILE* f = std::fopen(dir.file("tri.lwo").c_str(), "wb");
    std::fwrite(tri.data.data(), 1, tri.size(), f);
    std::fclose(f);

    std::string keys;
    // A key is two lines: position, three angles and scale, then the frame, the linear flag and
    // three more numbers. Key i has both z and frame equal to i, which shows where a kept key came
    // from. The last, i = 104, has frame -1 but falls past the 100 that are kept.
    for (int i = 0; i < 105; ++i)
        keys += "0 0 " + std::to_string(i) + " 90 10 -5 1 2 3\n" + std::to_string(i == 104 ? -1 : i) +
                " 1 0 0 0\n";
    // Under ObjectMotion, 9 is the number of values in a key and the next line the number of keys:
    // 105 for the first object, 1 for the second.
    std::string text =
        std::string(kHeader) + "LoadObject tri.lwo\nShowObject 8 7\nObjectMotion x\n  9\n  105\n" + keys +
        "LoadObject tri.lwo\nShowObject 8 7\nObjectMotion x\n  9\n  1\n5 6 7 0 0 0 1 1 1\n0 0 0 0 0\n";
    Scene* scene = nullptr;
    inDirectory(dir.path, [&] {
        LwsLoader loader;
        capture([&] { loader.loadFromText(text.data(), text.size(), "keys.lws"); });
        capture([&] { scene = loader.buildScene(); });
    });
    ASSERT_EQ(scene->objectCount(), 2);
    meshSurfaceObject* first = mesh(*scene, 0);
    // A channel keeps the first 100 keys, in file order.
    ASSERT_EQ(first->position.keyList()->count(), 100);
    EXPECT_EQ(key(first->position, 99)->value.z, 99.0);
    EXPECT_EQ(key(first->position, 42)->time, 42.0);
    EXPECT_EQ(key(first->position, 42)->linear, 1);
    // Heading 90 is the rotation's y; pitch is its x.
    EXPECT_EQ(key(first->rotation, 0)->value.y, 1.5707963267948966);
    EXPECT_EQ(key(first->rotation, 0)->value.x, 10.0 * 0.017453292519943295);
    EXPECT_EQ(key(first->scale, 0)->value.z, 3.0);
    EXPECT_EQ(first->rotation.getValue().y, 1.5707963267948966);
    // The second object's channels hold only its own key.
    meshSurfaceObject* second = mesh(*scene, 1);
    ASSERT_EQ(second->position.keyList()->count(), 1);
    EXPECT_EQ(key(second->position, 0)->value.x, 5.0);
    EXPECT_EQ(second->position.getValue().y, 6.0);
    destroy(scene);
}

TEST(SceneBuilder, NegativeFramesBecomeLargeUnsignedTimes) {
    TempDir dir;
    std::string text =
        std::string(kHeader) +
        "ShowCamera 1 7\nCameraMotion x\n 9\n 2\n0 0 0 0 0 0 1 1 1\n-1 0\n1 2 3 0 0 0 1 1 1\n10 0\n";
    LwsLoader loader;
    capture([&] { loader.loadFromText(text.data(), text.size(), "neg.lws"); });
    Scene* scene = nullptr;
    capture([&] { scene = loader.buildScene(); });
    // Frame -1 wraps to 2^32 - 1 = 4294967295 as an unsigned 32-bit number before it becomes a
    // double. The key stays at index 0, ahead of frame 10, because keys keep file order and are
    // not sorted by time.
    EXPECT_EQ(key(scene->camera(0)->position, 0)->time, 4294967295.0);
    EXPECT_EQ(scene->camera(0)->animated, 1);
    destroy(scene);
}

// Objects are read from the data folder only: a LoadObject naming a file outside it (which
// exists here, one folder up) is told and built as an empty object, keeping its keys.
TEST(SceneBuilder, ObjectsOutsideTheDataFolderAreNotRead) {
    TempDir dir;
    Bytes tri = lwob(Bytes()
                         .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                         .chunk("POLS", polygons({{0, 1, 2}}))
                         .chunk("SURF", Bytes().name("S")));
    std::FILE* f = std::fopen(dir.file("outside.lwo").c_str(), "wb");
    std::fwrite(tri.data.data(), 1, tri.size(), f);
    std::fclose(f);
    std::filesystem::create_directory(dir.file("data"));

    const std::string object = "ShowObject 8 7\nObjectMotion x\n  9\n  1\n5 6 7 0 0 0 1 1 1\n0 0 0 0 0\n";
    // The same file is named by a ../ path and by its full path, so both ways out of the folder
    // are tried. As the file is there, an empty mesh means the name was refused, not that nothing
    // was found.
    const std::string text = std::string(kHeader) + "LoadObject ../outside.lwo\n" + object + "LoadObject " +
                             dir.file("outside.lwo") + "\n" + object;
    Scene* scene = nullptr;
    Captured read;
    inDirectory(dir.file("data"), [&] {
        LwsLoader loader;
        read = capture([&] { loader.loadFromText(text.data(), text.size(), "part2/scene.lws"); });
        capture([&] { scene = loader.buildScene(); });
    });
    // Names are judged while the text is loaded, not while the scene is built, so both messages
    // are in the first capture. Each starts with the scene name given to loadFromText.
    EXPECT_EQ(
        read.err,
        "part2/scene.lws: LoadObject \"../outside.lwo\" leaves the data folder; the object stays empty\n"
        "part2/scene.lws: LoadObject \"" +
            dir.file("outside.lwo") + "\" leaves the data folder; the object stays empty\n");
    ASSERT_EQ(scene->objectCount(), 2);
    // A refused object still takes its place in the scene, so the objects after it keep their
    // indices.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mesh(*scene, i)->pointCount(), 0) << i;
        EXPECT_EQ(mesh(*scene, i)->position.getValue().x, 5.0) << i;
    }
    destroy(scene);
}
