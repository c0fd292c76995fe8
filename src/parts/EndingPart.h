#pragma once
#include <memory>

#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class HeightFunction;
class NewRenderDriver;
class Scene;
class meshSurfaceObject;

// The ending (data folder part7): the closing picture as a relief on black. A flat wall uses
// the picture as its bump map and reflects an environment picture; it swings slowly to and fro
// about the vertical axis, so the light slides over the relief.
//
// Per frame only the wall's heading and the driver's depth buffer change.
class EndingPart : public DemoPart {
public:
    EndingPart();
    ~EndingPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override {}

    // What the frame is made of, for inspection after a render.
    Scene* scene() const { return scene_.get(); }
    meshSurfaceObject* wall() const { return wall_.get(); }
    NewRenderDriver* driver() const { return driver_.get(); }

private:
    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<HeightFunction> flat_;
    std::unique_ptr<meshSurfaceObject> wall_;
    std::unique_ptr<NewRenderDriver> driver_;
};
