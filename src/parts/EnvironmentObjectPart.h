#pragma once
#include <memory>

#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class NewRenderDriver;
class Scene;
class meshSurfaceObject;

// The environment-mapped object (data folder part5): one object, drawn additively with an
// environment map, tumbles and swings towards the camera and away again over the glowing
// traces of its earlier frames. The frame buffer is the part's memory: every frame blurs what
// is already there, so old traces spread and fade, then adds the object's new image.
class EnvironmentObjectPart : public DemoPart {
public:
    EnvironmentObjectPart();
    ~EnvironmentObjectPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override {}

    // Rows 1 to h - 2 in place and in memory order: each word becomes the sum of its four
    // neighbours (below, above, before, after) each divided by four per byte. Above and before
    // are already this pass's values, below and after still last frame's; the neighbours of a
    // row's end words are the adjacent rows' end words. Rows 0 and h - 1 are only read.
    static void blur(Bitmap* target);

    Scene* scene() const { return scene_.get(); }
    meshSurfaceObject* object() const { return object_.get(); }

private:
    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<meshSurfaceObject> object_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<NewRenderDriver> driver_;
};
