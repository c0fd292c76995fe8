#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "core/PixelOps.h"

// drawFlat: one colour for the whole triangle, opaque or added. Only 1/z travels along the
// edges.
namespace {

using FlatValues = Interpolants<Fixed, 0>;

struct FlatOpaque {
    uint32_t colour;
    void operator()(uint32_t& pixel, float& depth, float d, const FlatValues&) const {
        pixel = colour;
        depth = d;
    }
};

// Added light: tested against the depth buffer but never stored, so glows stack up.
struct FlatAdditive {
    uint32_t colour;
    void operator()(uint32_t& pixel, float&, float, const FlatValues&) const {
        pixel = pixelops::addSaturate(pixel, colour);
    }
};

}  // namespace

void NewRenderDriver::drawFlat(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    checkPolygon(polygon, target);
    const BlendKind kind = blendKind(polygon->blendFlags);
    // A flat polygon has no transparent form: like an unknown kind it draws nothing.
    if (kind != BlendKind::Opaque && kind != BlendKind::Additive) return;
    RasterVertex<Fixed, 0> vertices[3];
    projectVertices(*polygon, vertices, [](int, FlatValues&) {});
    const SpanTarget span = spanTarget(target, bias);
    if (kind == BlendKind::Opaque) fillTriangle(vertices, span, FlatOpaque{polygon->colour});
    else fillTriangle(vertices, span, FlatAdditive{polygon->colour});
}
