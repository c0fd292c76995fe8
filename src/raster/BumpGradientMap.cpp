/*
 * Differentiates the low byte of a 256 x 256 tile of pixels into a packed two-channel map, one
 * texel at a time.
 */
#include "raster/BumpGradientMap.h"
#include <cstdint>
#include "raster/RasterAssert.h"
#include "raster/Texel.h"
#include "core/Bitmap.h"

Bitmap* makeBumpGradientMap(const Bitmap* heights) {
    VT_ASSERT(heights != nullptr && heights->pixels != nullptr, "gradient map needs a height image");
    VT_ASSERT(heights->width >= kTextureSize && heights->height >= kTextureSize,
              "height image is read as a 256 x 256 tile");
    const uint32_t* source = heights->pixels;
    auto height = [source](int row, int column) {
        return static_cast<int32_t>(source[texelIndex(column, row)] & 255u);
    };
    Bitmap* map = new Bitmap(kTextureSize, kTextureSize);
    for (int i = 0; i < kTextureSize; ++i) {
        for (int j = 0; j < kTextureSize; ++j) {
            // Heights are 0 to 255, so a halved difference stays within -127 to 127 and fits a
            // signed byte; the division truncates toward zero, so -3 gives -1.
            const int32_t gx = (height(i, j + 1) - height(i, j - 1)) / 2;
            const int32_t gy = (height(i + 1, j) - height(i - 1, j)) / 2;
            // Unsigned arithmetic wraps exactly like the 32-bit two's complement sum.
            const uint32_t word = (static_cast<uint32_t>(gx) << 16) + static_cast<uint32_t>(gy);
            // With gx 3 and gy -1 the sum is 0x0002FFFF, and the mask leaves 0x000200FF.
            map->pixels[texelIndex(j, i)] = word & 0x00FF00FFu;
        }
    }
    return map;
}
