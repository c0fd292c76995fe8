// The particle part's scenes through the show's scene reader and builder, and their cameras
// through the engine's own view matrix and projection.
#include <gtest/gtest.h>

#include <cmath>

#include "GeneratedTree.h"
#include "engine/Matrix.h"
#include "engine/Projection.h"
#include "engine/Scene.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/LwsLoader.h"

namespace {

struct ShowScene {
    const char* path;
    int framesPerSecond;  // as part two plays it
};

const ShowScene kScenes[] = {
    {"part2/bollscene1.lws", 40}, {"part2/bollscene2.lws", 25}, {"part2/bollscene3.lws", 25}};

// A scene can play for up to 50 s of part time after it was chosen.
const double kPlaySeconds = 50.0;

void expectKeysCover(const std::vector<LwsKey>& keys, int fps, const std::string& what) {
    ASSERT_GE(keys.size(), 2u) << what;
    ASSERT_LE(keys.size(), 100u) << what << ": a channel keeps 100 keys";
    EXPECT_EQ(keys.front().frame, 0) << what;
    EXPECT_GE(keys.back().frame, kPlaySeconds * fps) << what << " stops before the scene can end";
    for (size_t i = 1; i < keys.size(); ++i) ASSERT_GT(keys[i].frame, keys[i - 1].frame) << what;
}

}  // namespace

TEST(Scenes, KeysCoverTheTimeEachSceneCanPlay) {
    InDirectory inTree(generatedTreeDir());
    for (const ShowScene& s : kScenes) {
        SCOPED_TRACE(s.path);
        LwsLoader loader;
        loader.load(s.path);
        ASSERT_GE(loader.objectCount(), 1);
        ASSERT_LE(loader.objectCount(), 4) << "part two makes room for four";
        for (int i = 0; i < loader.objectCount(); ++i) {
            const LwsObject& o = loader.object(i);
            expectKeysCover(o.keys, s.framesPerSecond, o.file);
            LwoLoader lwo;
            lwo.load(o.file.c_str());
            EXPECT_GT(lwo.object()->polygonCount(), 0) << o.file << " is missing";
        }
        expectKeysCover(loader.cameraKeys(), s.framesPerSecond, "camera");
    }
}

TEST(Scenes, BuiltScenesHaveATexturedAndAnUntexturedObject) {
    // Part two's scenes show at least one planar-mapped object and one plain coloured one.
    InDirectory inTree(generatedTreeDir());
    bool textured = false, coloured = false;
    for (const ShowScene& s : kScenes) {
        LwsLoader loader;
        loader.load(s.path);
        for (int i = 0; i < loader.objectCount(); ++i) {
            LwoLoader lwo;
            lwo.load(loader.object(i).file.c_str());
            const LightwaveTexture& map = lwo.object()->surface(0)->colourTexture;
            (map.hasImage ? textured : coloured) = true;
        }
    }
    EXPECT_TRUE(textured);
    EXPECT_TRUE(coloured);
}

TEST(Scenes, CameraStaysAimedAtTheOriginFromFortyToNinetyUnits) {
    // The knot and the small particle shells sit at the origin: through the engine's own
    // channels (spline between keys), view matrix and projection, the origin stays in the frame
    // at every tenth of a second of the time a scene can play, keys and the spans between them.
    InDirectory inTree(generatedTreeDir());
    for (const ShowScene& s : kScenes) {
        SCOPED_TRACE(s.path);
        LwsLoader loader;
        loader.load(s.path);
        Scene* scene = loader.buildScene();
        Camera& camera = *scene->camera(0);
        double nearest = 1e9, farthest = 0;
        for (int step = 0; step <= int(kPlaySeconds * 10); ++step) {
            const double frame = step * 0.1 * s.framesPerSecond;
            camera.position.update(frame);
            camera.rotation.update(frame);
            const Vector origin = transform(Vector(0.0, 0.0, 0.0), camera.computeView());
            nearest = std::min(nearest, origin.z);
            farthest = std::max(farthest, origin.z);
            ASSERT_GT(origin.z, 4.0) << "at " << step * 0.1 << " s the origin is behind the near plane";
            const Vertex screen = project(origin, 512, 256);
            ASSERT_GE(screen.position.x, 0.0) << "at " << step * 0.1 << " s";
            ASSERT_LT(screen.position.x, 512.0) << "at " << step * 0.1 << " s";
            ASSERT_GE(screen.position.y, 0.0) << "at " << step * 0.1 << " s";
            ASSERT_LT(screen.position.y, 256.0) << "at " << step * 0.1 << " s";
        }
        EXPECT_GE(nearest, 40.0);
        EXPECT_LE(farthest, 90.0);
        // The scene and its meshes are kept, as the show keeps them: a mesh's destructor waits
        // for a key on a terminal.
    }
}
