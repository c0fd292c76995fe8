#include "engine/Scene.h"
#include "engine/RenderDriver.h"

int32_t frameCounter = 0;

namespace {
// The depth buffer is cleared when frameCounter & kDepthClearMask is 0. Bit 4 is not in the
// mask, so the counter comes back to 16 and restarts: one clear every 16 renders, whichever
// scene makes them.
constexpr int32_t kDepthClearMask = 0x2F;
}  // namespace

int32_t Scene::addObject(KeyframedObject* object) {
    if (objectCount_ >= maxObjects) return -1;
    objects[objectCount_++] = object;
    return 0;
}

KeyframedObject* Scene::object(int32_t i) const {
    return (i >= 0 && i < objectCount_) ? objects[i] : nullptr;
}

Camera* Scene::camera(int32_t i) {
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cameraCount) ? &cameras[i] : nullptr;
}

void Scene::setCameraRotation(double x, double y, double z) {
    cameras[currentCamera].rotation.setValue(Vector(x, y, z));
}

void Scene::setCameraPosition(double x, double y, double z) {
    cameras[currentCamera].position.setValue(Vector(x, y, z));
}

int32_t Scene::render(Bitmap* target, RenderDriver* driver, double time) {
    Camera* cam = camera(currentCamera);
    const double frame = framesPerSecond * time;

    // Objects see the frame time through a float, cameras at full precision.
    const double objectFrame = static_cast<float>(frame);
    for (int32_t i = 0; i < objectCount_; ++i) {
        KeyframedObject* o = objects[i];
        if (o->animated == 0) continue;
        o->position.update(objectFrame);
        o->rotation.update(objectFrame);
        o->scale.update(objectFrame);
    }
    if (cam->animated != 0) {
        cam->position.update(frame);
        cam->rotation.update(frame);
    }
    for (int32_t i = 0; i < objectCount_; ++i) objects[i]->updateTransform();

    drawCount = objectCount_;
    for (int32_t i = 0; i < objectCount_; ++i) drawList[objectCount_ - 1 - i] = objects[i];

    if ((frameCounter & kDepthClearMask) == 0) {
        frameCounter = 0;
        driver->clearDepth();
    }

    for (int32_t i = drawCount - 1; i >= 0; --i) {
        if (drawList[i]) drawList[i]->render(target, driver, cam, time, frameCounter);
    }
    return ++frameCounter;
}
