#pragma once
#include <cstdint>

#include "core/TextureTile.h"
#include "engine/Vector.h"

class Bitmap;

// A texture map: a 256 x 256 picture and, for maps made from LightWave surfaces, the projection
// that gives each corner its coordinates (kind 1 planar, 2 cylindrical, 0 spherical; axis 0 X,
// 1 Y, 2 Z).
class PolygonTexture {
public:
    PolygonTexture() = default;
    ~PolygonTexture();

    PolygonTexture(const PolygonTexture&) = delete;
    PolygonTexture& operator=(const PolygonTexture&) = delete;

    // Creates the width x height picture (cleared, so a file that fails to load leaves black,
    // not whatever the allocator returned) and loads the file into it, resampled.
    void loadImage(const char* file, int32_t width, int32_t height);
    // Takes ownership of a picture made elsewhere (the bump gradient map).
    void setImage(Bitmap* picture) { image = picture; }
    // The picture; a map without one says so and gives null.
    Bitmap* getImage() const;

    Bitmap* image = nullptr;  // owned
    int32_t width = kTextureSize, height = kTextureSize;
    int32_t axis = 0;
    int32_t kind = 1;
    Vector centre{0.0, 0.0, 0.0};
    Vector size{0.0, 0.0, 0.0};
};
