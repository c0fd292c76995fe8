#pragma once
#include <string>
#include <vector>

#include "assets/Mesh.h"

// LightWave scene text, version 1, laid out line by line the way the show's scene reader walks
// it: the header lines, one "LoadObject" block per object, one "AddLight" block and the
// "ShowCamera" block, each motion as a channel count, a key count and two lines per key.
namespace assets {

struct MotionKey {
    Vec3 position;
    float heading = 0, pitch = 0, bank = 0;  // degrees
    Vec3 scale{1, 1, 1};
    int frame = 0;
};

struct SceneObjectDesc {
    std::string file;  // as the show opens it, e.g. "part2/boll.lwo"
    std::vector<MotionKey> keys;
};

struct SceneDesc {
    int firstFrame = 0, lastFrame = 0;
    float framesPerSecond = 25;
    std::vector<SceneObjectDesc> objects;
    std::vector<MotionKey> light;
    std::vector<MotionKey> camera;
};

std::string formatLws(const SceneDesc& scene);

}  // namespace assets
