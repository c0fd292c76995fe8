#pragma once
#include <cstdint>
#include "raster/FixedPoint.h"

// Textures are 256 x 256 tiles that wrap on both axes: the whole texel of each 16.16 coordinate
// (arithmetic shift, so -20 texels is column 236) taken modulo 256, the row stride always 256.
// Only the first 65536 words of a texture are ever read.
constexpr int kTextureSize = 256;
constexpr int kTextureMask = kTextureSize - 1;

inline uint32_t texelIndex(int64_t column, int64_t row) {
    return static_cast<uint32_t>(((row & kTextureMask) << 8) | (column & kTextureMask));
}

inline uint32_t texelAt(const uint32_t* texture, Fixed u, Fixed v) {
    return texture[texelIndex(fixedToInt(u), fixedToInt(v))];
}
