#include "parts/EnvironmentObjectPart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Scene.h"
#include "lightwave/ObjectBuilders.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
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
    // Word i becomes quarter(p[i + w]) + quarter(p[i - w]) + quarter(p[i + 1]) + quarter of the
    // word just written before it. The first three sums are taken a piece of a row at a time
    // (the row above is done, the words below and to the right are still the old ones); the
    // chain through the words just written is the pixel operations' fading sum.
    constexpr size_t kPiece = 64;
    uint32_t sums[kPiece];
    uint32_t before = p[w - 1];
    for (size_t row = w, end = (h - 1) * w; row < end; row += w) {
        for (size_t i0 = row; i0 < row + w; i0 += kPiece) {
            const size_t n = std::min(kPiece, row + w - i0);
            for (size_t k = 0; k < n; ++k) {
                const size_t i = i0 + k;
                sums[k] = quarter(p[i + w]) + quarter(p[i - w]) + quarter(p[i + 1]);
            }
            before = pixelops::decayRow(p + i0, sums, n, before, 2);
        }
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
