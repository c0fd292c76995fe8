#include "lightwave/SurfaceTranslation.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <strings.h>

#include "core/TextureTile.h"
#include "engine/Random.h"
#include "lightwave/LightwaveSurface.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "engine/RenderPolygon.h"

SurfaceModes surfaceModes(const LightwaveSurface& surface) {
    SurfaceModes modes{0, 0};
    if (int16_t(surface.transparency.word) != 0) modes.blendFlags |= kBlendedBit | kBlendTransparent;
    if (surface.colourTexture.hasImage) modes.textureMask |= PolygonSurface::kImageBit;
    if (surface.transparencyTexture.hasImage) {
        modes.textureMask |= PolygonSurface::kTransparencyBit;
        modes.blendFlags = kBlendedBit | kBlendTransparencyMap;  // instead
    }
    return modes;
}

PolygonSurface* translateSurface(const LightwaveSurface* surface) {
    if (!surface) {
        std::printf("trying to translate NULL surface !! \n");
        return new PolygonSurface;
    }
    // Held until it is complete: a picture that cannot load ends the show with FatalError,
    // and nothing half-built is left behind by the throw.
    auto result = std::make_unique<PolygonSurface>();
    result->colour = surface->colour.rgb;
    result->setTransparency(double(int16_t(surface->transparency.word)));
    if (surface->colourTexture.hasImage)
        result->setMap(PolygonSurface::kImageMap, buildTextureMap(surface->colourTexture));
    if (surface->transparencyTexture.hasImage)
        result->setMap(PolygonSurface::kTransparencyMap, buildTextureMap(surface->transparencyTexture));
    result->blendFlags = surfaceModes(*surface).blendFlags;
    return result.release();
}

PolygonTexture* buildTextureMap(const LightwaveTexture& texture) {
    auto map = std::make_unique<PolygonTexture>();
    map->width = map->height = kTextureSize;
    map->loadImage(texture.imageName.text(), kTextureSize, kTextureSize);

    const char* kind = texture.kindName.c_str();
    if (strcasecmp(kind, "Planar Image Map") == 0) map->kind = 1;
    else if (strcasecmp(kind, "Cylindrical Image Map") == 0) map->kind = 2;
    else if (strcasecmp(kind, "Spherical Image Map") == 0) map->kind = 0;

    // The highest of the three axis bits wins.
    uint16_t flags = texture.flags.word;
    for (int bit = 0; bit < 3; ++bit)
        if (flags & (1u << bit)) map->axis = bit;

    map->centre = texture.centre.vector;
    map->size = texture.size.vector;
    return map.release();
}

void textureCoordinates(const PolygonTexture* map, float x, float y, float z, float& u, float& v) {
    u = float(randomNumber() & 0xFF);
    v = float(randomNumber() & 0xFF);
    if (!map || map->kind != 1) return;

    // Planar: 0 .. 255 across the map's size, centred on its centre; not wrapped here.
    double rx = (x - map->centre.x) / map->size.x + 0.5;
    double ry = (y - map->centre.y) / map->size.y + 0.5;
    double rz = (z - map->centre.z) / map->size.z + 0.5;
    double pu, pv;
    switch (map->axis) {
        case 0:
            pu = rz;
            pv = ry;
            break;
        case 1:
            pu = rx;
            pv = rz;
            break;
        case 2:
            pu = rx;
            pv = ry;
            break;
        default: return;
    }
    // A map of size 0 along a used axis would give infinities or NaN, which no filler can turn
    // into fixed point: such a corner gets texel 0 instead.
    u = std::isfinite(pu) ? float(std::floor(pu * 255.0)) : 0.0f;
    v = std::isfinite(pv) ? float(std::floor(pv * 255.0)) : 0.0f;
}
