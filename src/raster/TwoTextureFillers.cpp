#include "raster/BlendFlags.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/Texel.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"

// The fillers that read two textures per pixel. Both carry four 16.16 attributes (u, v from uv
// for the first texture, s, t from uv2 for the second), cull faces that turn away from the
// viewer, and have only an opaque form.
namespace {

using TwoTextureValues = Interpolants<Fixed, 4>;

// Bump-mapped reflection: the gradient map (first texture) at (u, v) pushes the lookup into the
// environment image (second texture) at (s, t) by five times its two signed gradients.
struct BumpEnvironment {
    const uint32_t* gradients;
    const uint32_t* environment;
    void operator()(uint32_t& pixel, float& depth, float d, const TwoTextureValues& at) const {
        const uint32_t g = texelAt(gradients, at.a[0], at.a[1]);
        // The gradient bytes are taken as 0..255; only the low 8 bits of the sums count, which
        // is the same as adding five times the signed gradients modulo 256.
        const int64_t column = fixedToInt(at.a[2]) + 5 * ((g >> 16) & 255u);
        const int64_t row = fixedToInt(at.a[3]) + 5 * (g & 255u);
        pixel = environment[texelIndex(column, row)];
        depth = d;
    }
};

struct TwoTexturesAdded {
    const uint32_t* first;
    const uint32_t* second;
    void operator()(uint32_t& pixel, float& depth, float d, const TwoTextureValues& at) const {
        pixel = pixelops::addSaturate(texelAt(first, at.a[0], at.a[1]), texelAt(second, at.a[2], at.a[3]));
        depth = d;
    }
};

}  // namespace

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
