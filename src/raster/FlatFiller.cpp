#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/FlatRules.h"

// drawFlat: one colour for the whole triangle (raster/FlatRules.h).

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
