#pragma once
#include <cstdint>
#include "core/TextureTile.h"
#include "raster/FixedPoint.h"

// The fillers' texel: the whole texel of each 16.16 coordinate (arithmetic shift, so -20 texels
// is column 236) taken modulo the tile size (core/TextureTile.h).

inline uint32_t texelIndex(int64_t column, int64_t row) {
    return static_cast<uint32_t>(((row & kTextureMask) << 8) | (column & kTextureMask));
}

inline uint32_t texelAt(const uint32_t* texture, Fixed u, Fixed v) {
    return texture[texelIndex(fixedToInt(u), fixedToInt(v))];
}
