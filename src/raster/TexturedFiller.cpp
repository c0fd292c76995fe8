#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/TexturedRules.h"
#include "core/Bitmap.h"

// drawTextured: one 256 x 256 texture mapped linearly in screen space (u and v step in 16.16
// along edges and spans), opaque, added, or blended by the polygon's transparency. With the
// perspective flag set the polygon is drawn twice: perspective-correct first, then the linear
// fill, tested against the depth the first pass left (strictly nearer wins, as everywhere).

void NewRenderDriver::drawTextured(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    checkTextured(polygon, target, false);
    if (perspectiveFlag) drawPerspective(polygon, target, bias);

    const BlendKind kind = blendKind(polygon->blendFlags);
    if (kind == BlendKind::Unknown) return;
    // m, the share of the old pixel, is constant over the polygon; 0 and 255 are the two ends.
    const int32_t m = truncToInt(polygon->transparency);
    if (kind == BlendKind::Transparent && m == 255) return;

    RasterVertex<Fixed, 2> vertices[3];
    projectVertices(*polygon, vertices, [polygon](int i, TexturedValues& values) {
        values.a = {toFixed(polygon->uv[i].u), toFixed(polygon->uv[i].v)};
    });
    const SpanTarget span = spanTarget(target, bias);
    const TexturedRule texture{polygon->texture->pixels};

    if (kind == BlendKind::Opaque || (kind == BlendKind::Transparent && m == 0)) {
        fillTriangle(vertices, span, TexturedOpaque{texture});
    } else if (kind == BlendKind::Additive) {
        fillTriangle(vertices, span, TexturedAdditive{texture});
    } else if (m == 127 || m == 128) {
        fillTriangle(vertices, span, TexturedHalf{texture});
    } else {
        // The weight is taken to its low 8 bits, so the two weights always add up to 255.
        fillTriangle(vertices, span, TexturedWeighted{texture, static_cast<uint32_t>(m) & 255u});
    }
}
