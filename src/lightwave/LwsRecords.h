#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One motion key of a scene file, every number as the file gives it (angles in degrees).
struct LwsKey {
    float positionX = 0, positionY = 0, positionZ = 0;
    float scaleX = 0, scaleY = 0, scaleZ = 0;
    float heading = 0, pitch = 0, bank = 0;
    float tension = 0, continuity = 0, bias = 0;
    int32_t frame = 0;   // truncated toward zero
    int32_t linear = 0;  // truncated toward zero
};

// A LoadObject block: the object file as named in the scene, and its motion keys.
struct LwsObject {
    std::string file;
    // The file name leaves the data folder: the object is built empty instead of read.
    bool refused = false;
    std::vector<LwsKey> keys;
    int32_t keyCount() const { return int32_t(keys.size()); }
};

// An AddLight block. Nothing in the show uses lights; they are read so that the lines after
// them are not mistaken for other blocks.
struct LwsLight {
    std::vector<LwsKey> keys;
    float value = 0;  // from the line after the light-type line
    float intensity = 0;
    int32_t keyCount() const { return int32_t(keys.size()); }
};
