#pragma once
#include <cstdint>
#include <vector>

#include "lightwave/LwsRecords.h"

class Scene;

// Reads a LightWave scene file (text, first line "LWSC") into plain records: the objects with
// their files and keys, the lights, and the camera keys. It recognises three block keywords and
// reads every other line of a block by its position; it builds nothing until buildScene.
class LwsLoader {
public:
    explicit LwsLoader(int objectCapacity = 4, int lightCapacity = 4);
    ~LwsLoader();

    LwsLoader(const LwsLoader&) = delete;
    LwsLoader& operator=(const LwsLoader&) = delete;

    // True when the file was read as a scene (it opened and its first line is "LWSC").
    bool load(const char* path);
    // The same from text in memory; name is what messages call it.
    bool loadFromText(const char* text, size_t size, const char* name);

    int32_t objectCount() const { return int32_t(objects_.size()); }
    int32_t lightCount() const { return int32_t(lights_.size()); }
    const LwsObject& object(int i) const { return objects_[size_t(i)]; }
    const LwsLight& light(int i) const { return lights_[size_t(i)]; }
    const std::vector<LwsKey>& cameraKeys() const { return cameraKeys_; }
    int32_t cameraKeyCount() const { return int32_t(cameraKeys_.size()); }

    // Header values; nothing in the show reads them.
    int32_t version = 0, firstFrame = 0, lastFrame = 0, frameStep = 0, fourthHeaderValue = 0;

    // A new scene (owned by the caller) of one mesh per object, keyed from the file, and camera
    // 0 keyed from the camera block.
    Scene* buildScene() const;

private:
    class Lines;
    void readBlocks(Lines& lines, const char* name);
    void readKeys(Lines& lines, std::vector<LwsKey>& keys, const char* name);

    int objectCapacity_, lightCapacity_;
    std::vector<LwsObject> objects_;
    std::vector<LwsLight> lights_;
    std::vector<LwsKey> cameraKeys_;
};
