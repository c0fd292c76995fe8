#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/TexturedRules.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"

// The fillers that read two textures per pixel. Both carry four 16.16 attributes (u, v from uv
// for the first texture, s, t from uv2 for the second), cull faces that turn away from the
// viewer, and have only an opaque form.

// What both share: the culling, the opaque-only rule and the four attributes. Rule is built
// from (first texture, second texture) once the contract has been checked.
template <class Rule>
void NewRenderDriver::fillTwoTextures(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    checkTextured(polygon, target, true);
    if (facesAway(*polygon) || (polygon->blendFlags & kBlendedBit)) return;
    RasterVertex<Fixed, 4> vertices[3];
    projectVertices(*polygon, vertices, [polygon](int i, TwoTextureValues& values) {
        values.a = {toFixed(polygon->uv[i].u), toFixed(polygon->uv[i].v), toFixed(polygon->uv2[i].u),
                    toFixed(polygon->uv2[i].v)};
    });
    fillTriangle(vertices, spanTarget(target, bias),
                 Rule{polygon->texture->pixels, polygon->texture2->pixels});
}

void NewRenderDriver::drawBumpEnvironment(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    fillTwoTextures<BumpEnvironment>(polygon, target, bias);
}

void NewRenderDriver::drawTwoTexturesAdded(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    fillTwoTextures<TwoTexturesAdded>(polygon, target, bias);
}
