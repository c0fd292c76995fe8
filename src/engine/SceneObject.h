#pragma once
#include <cstdint>
#include "engine/KeyVector.h"
#include "engine/Matrix.h"

class Bitmap;
class Camera;
class RenderDriver;

// Anything a scene can draw: meshes and particle systems.
class SceneObject {
public:
    // Draws the object seen from camera through driver; bias is the scene's frameCounter.
    virtual void render(Bitmap* target, RenderDriver* driver, Camera* camera, double time, int32_t bias) = 0;
    // Interface only: two yes/no questions every object answers and nothing in the engine asks
    // (the tests do): whether the object is a mesh, and a mesh-specific mark that surface
    // meshes leave unset.
    virtual bool isMesh() const = 0;
    virtual uint8_t isMarked() const = 0;
    virtual ~SceneObject() = default;
};

// The animated placement of a scene object: three channels and the world matrix built from
// them. Each object class decides how the channels combine.
class Transformable {
public:
    virtual void updateTransform() {}

    keyVector position;
    keyVector rotation;  // x = pitch, y = heading, z = bank, radians
    keyVector scale;
    Matrix world;

protected:
    ~Transformable() = default;
};

// A scene object with keyframe channels. The scene advances them only while animated is
// non-zero (as a camera's); otherwise values set directly stay. Objects loaded from scene
// files set it to 1.
class KeyframedObject : public SceneObject, public Transformable {
public:
    KeyframedObject() = default;
    ~KeyframedObject() override;

    void render(Bitmap* target, RenderDriver* driver, Camera* camera, double time, int32_t bias) override {}

    int32_t animated = 0;
};
