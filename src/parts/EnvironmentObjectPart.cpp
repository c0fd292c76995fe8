#include "parts/EnvironmentObjectPart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Scene.h"
#include "lightwave/ObjectBuilders.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/BlendFlags.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"

namespace {

constexpr double kObjectScale = 10.0;

// The camera swings along z about -100, 60 units each way: nearest at -40.
constexpr double kCameraCentre = -100.0;
constexpr double kCameraSwing = 60.0;

// A quarter of each byte, with the bits that would fall into the byte below masked off, so four
// quarters add up to at most 4 * 63 = 252 per byte and never carry into the next one.
inline uint32_t quarter(uint32_t p) { return (p >> 2) & 0x3F3F3F3Fu; }

}  // namespace

EnvironmentObjectPart::EnvironmentObjectPart() = default;

EnvironmentObjectPart::~EnvironmentObjectPart() = default;

void EnvironmentObjectPart::blur(Bitmap* target) {
    if (target->width <= 0 || target->height < 3) return;  // no inner row to blur
    const size_t w = size_t(target->width);
    const size_t h = size_t(target->height);
    uint32_t* p = target->pixels;
    // The word before is the one just written: carrying it in a local keeps the chain of
    // dependent words in a register.
    uint32_t before = p[w - 1];
    for (size_t i = w, end = (h - 1) * w; i < end; ++i) {
        before = quarter(p[i + w]) + quarter(p[i - w]) + quarter(before) + quarter(p[i + 1]);
        p[i] = before;
    }
}

void EnvironmentObjectPart::init(Bitmap* frame) {
    // The part has no music events; an empty table keeps the runner's lookups uniform.
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();

    object_.reset(loadEnvironmentMappedObject("part5\\burk.lwo", "part5\\envTex.jpg"));
    scene_.reset(new Scene());
    // Blended, additive: each frame's image is added onto the blurred traces.
    for (int32_t i = 0; i < object_->polygonCount(); ++i) {
        PolygonSurface* surface = object_->polygon(i)->surface();
        if (surface) surface->blendFlags |= kBlendedBit | kBlendAdditive;
    }
    scene_->addObject(object_.get());
    driver_.reset(new NewRenderDriver(frame));
    object_->scale.setValue(Vector(kObjectScale, kObjectScale, kObjectScale));
}

void EnvironmentObjectPart::render(Bitmap* target, float t) {
    const float u = t - start;
    const size_t w = size_t(target->width);
    const size_t h = size_t(target->height);
    if (h > 0) {
        std::fill_n(target->pixels, w, 0u);
        std::fill_n(target->pixels + (h - 1) * w, w, 0u);
    }
    blur(target);

    scene_->setCameraPosition(0.0, 0.0, std::sin(double(u)) * kCameraSwing + kCameraCentre);
    // The tumble about X follows the show's clock; the other two turns follow the part's own.
    object_->rotation.setValue(Vector(t, -u, 0.2 * u));
    scene_->render(target, driver_.get(), u);
}
