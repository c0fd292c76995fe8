#pragma once
#include <vector>

#include "assets/formats/LwsWriter.h"
#include "assets/Mesh.h"
#include "assets/Picture.h"

// The particle part's three scenes and the objects they load.
namespace assets {

// Seconds of scene time every scene is keyed for: a scene can play for up to 50 s of part time
// after it was chosen, and the keys run a little past that.
constexpr int kBallSceneSeconds = 52;

// "part2/boll.lwo" (sphere with a planar image map), "part2/torus.lwo", "part2/ring.lwo",
// "part2/pearl.lwo" (a small sphere with a planar image map): unit-sized, the scenes scale them.
std::vector<NamedMesh> ballSceneObjects();

// bollscene1 (40 frames per second), bollscene2 and bollscene3 (25).
std::vector<SceneDesc> ballScenes();

// The planar map picture of part2/boll.lwo, 256 x 256.
RgbImage ballTexture();

// The planar map picture of part2/pearl.lwo, 256 x 256.
RgbImage pearlTexture();

}  // namespace assets
