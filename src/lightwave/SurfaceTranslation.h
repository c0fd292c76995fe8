#pragma once

class LightwaveSurface;
class LightwaveTexture;
class PolygonSurface;
class PolygonTexture;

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
