#include "parts/EndingPart.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "lightwave/ObjectBuilders.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"

namespace {

// A 4 x 4 grid 100 units wide has points at -50, -25, 0 and 25, and its triangles cover
// x from -50 to 25: moved right by 13 the covered area sits about the view axis.
constexpr double kWallShift = 13.0;
// 150 units back, one world unit is about 3.4 pixels: the wall covers some 256 x 171 pixels.
constexpr double kCameraDistance = 150.0;

}  // namespace

EndingPart::EndingPart() = default;

// Nothing of the part's own is traced; the mesh, scene and driver print their own lines.
EndingPart::~EndingPart() = default;

void EndingPart::init(Bitmap* frame) {
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();
    scene_.reset(new Scene());
    flat_.reset(new ConstantHeight(0.0));

    GridParameters grid;
    grid.orientation = 2;
    grid.size = Vector(100.0, 100.0, 100.0);
    grid.resolution = Vector(4.0, 4.0, 4.0);
    grid.image = "part7/end.pcx";
    grid.environmentImage = "part7/fong.jpg";
    grid.heightFunction = flat_.get();
    wall_.reset(buildBumpEnvironmentGrid(grid));
    wall_->position.setValue(Vector(kWallShift, 0.0, 0.0));
    scene_->addObject(wall_.get());

    driver_.reset(new NewRenderDriver(frame));
    // Looking along +z with no rotation.
    scene_->setCameraPosition(0.0, 0.0, -kCameraDistance);
}

void EndingPart::render(Bitmap* target, float t) {
    std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), 0u);
    // Up to a radian either way, once round every 2 pi seconds of the show's clock: never far
    // enough to show the wall's back.
    wall_->rotation.setValue(Vector(0.0, std::sin(double(t)), 0.0));
    scene_->render(target, driver_.get(), t - start);
}
