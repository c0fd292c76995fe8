#pragma once
#include <cstdint>

class LightwaveSurface;
class LightwaveTexture;
class PolygonSurface;
class PolygonTexture;

// How a surface will be drawn, decided from the LightWave surface alone (no picture is
// loaded): the blend flags and the texture mask that translateSurface gives it.
struct SurfaceModes {
    uint32_t blendFlags;
    uint32_t textureMask;
};
SurfaceModes surfaceModes(const LightwaveSurface& surface);

// A LightWave surface as the engine draws it: its colour, its transparency and, where the
// surface names pictures, an image map (slot 0) and a transparency map (slot 3).
PolygonSurface* translateSurface(const LightwaveSurface* surface);

// A texture map with its picture loaded at 256 x 256 and the projection of the LightWave
// texture block.
PolygonTexture* buildTextureMap(const LightwaveTexture& texture);

// The texture coordinates of a point under a map, in whole texels. Two numbers are drawn from
// the program's random sequence first, whatever the map: only a planar map replaces them, so
// cylindrical and spherical maps (and a null map) scatter their corners over the tile.
void textureCoordinates(const PolygonTexture* map, float x, float y, float z, float& u, float& v);
