#pragma once
#include <cstdint>
#include "engine/Camera.h"
#include "engine/FrameCounter.h"
#include "engine/SceneObject.h"

class Bitmap;
class RenderDriver;

// What a 3D part renders each frame: up to 100 objects (not owned; one object may belong to
// several scenes), four cameras of which the current one (always 0) is used, and the frame rate
// that turns the part's seconds into keyframe frames.
class Scene {
public:
    static constexpr int32_t maxObjects = 100;
    static constexpr int32_t cameraCount = 4;

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Appends and returns 0, or returns -1 when the scene already holds 100 objects.
    int32_t addObject(KeyframedObject* object);
    int32_t objectCount() const { return objectCount_; }
    KeyframedObject* object(int32_t i) const;

    void setFramesPerSecond(int32_t n) { framesPerSecond = n; }
    // Read back only by the tests; the particle part sets its first scene's rate.
    int32_t getFramesPerSecond() const { return framesPerSecond; }
    // The camera at i, or null when i is not a camera index.
    Camera* camera(int32_t i);

    void setCameraRotation(double x, double y, double z);
    void setCameraPosition(double x, double y, double z);

    // Advances every channel to time (seconds since the scene's start), rebuilds the world
    // matrices, clears the driver's depth when the frame counter comes round, draws every
    // object in order with the counter as bias, and returns the incremented counter.
    int32_t render(Bitmap* target, RenderDriver* driver, double time);

private:
    KeyframedObject* objects[maxObjects] = {};
    int32_t objectCount_ = 0;
    KeyframedObject* drawList[maxObjects] = {};
    int32_t drawCount = 0;
    Camera cameras[cameraCount];
    int32_t currentCamera = 0;
    int32_t framesPerSecond = 25;
};
