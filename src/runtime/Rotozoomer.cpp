#include "runtime/Rotozoomer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <strings.h>

#include "image/ImageFactory.h"
#include "core/PixelOps.h"
#include "core/TextureTile.h"

namespace {

// Texture coordinates carry this offset so that they stay positive around the centre.
constexpr int kCoordinateOffset = 256;

// 16.16 fixed point: an integer times 65536, the texel index in bits 16..23. The walk uses
// unsigned words so that a coordinate running past 2^31 wraps (only bits 16..23 are read)
// instead of overflowing; steps are signed divisions, as the fill is defined.
using TileCoord = uint32_t;  // not raster/FixedPoint.h's signed Fixed

int32_t toTileCoord(int32_t whole) { return int32_t(uint32_t(whole) << 16); }

// trunc(radius * cos(...)) as an int. Absurd radii are held to +-2^29 so that corner
// differences still fit an int32 (any radius below 2^14 is untouched and exact).
int32_t truncateCoordinate(double x) { return int32_t(std::clamp(std::trunc(x), -536870912.0, 536870912.0)); }

}  // namespace

const float Rotozoomer::kCornerAngles[4] = {std::atan2(-160.0f, -80.0f), std::atan2(160.0f, -80.0f),
                                            std::atan2(-160.0f, 80.0f), std::atan2(160.0f, 80.0f)};

Rotozoomer::Rotozoomer(const RotozoomerParameters* parameters) : texture(kTextureSize, kTextureSize) {
    // Black first, so a texture that fails to load draws black rather than stale memory.
    std::fill_n(texture.pixels, kTextureSize * kTextureSize, 0u);
    VOR_ImageFactory factory;
    factory.loadInto(&texture, parameters->texturePath, kTextureSize, kTextureSize, false);
}

void Rotozoomer::setParameter(const char* name, float* value) {
    if (::strcasecmp(name, "radius") == 0) radius = *value;
    else if (::strcasecmp(name, "angle") == 0) angle = *value;
}

void Rotozoomer::render(Bitmap* target, float, int mode) {
    const int32_t w = target->width, h = target->height;
    // Every step divides by the target's size: an empty target has nothing to fill.
    if (w <= 0 || h <= 0) return;

    int32_t u[4], v[4];
    for (int k = 0; k < 4; ++k) {
        double a = double(angle + kCornerAngles[k]);
        u[k] = truncateCoordinate(radius * std::cos(a)) + kCoordinateOffset;
        v[k] = truncateCoordinate(radius * std::sin(a)) + kCoordinateOffset;
    }

    // Edges from the top corners down to the bottom corners, one step per row.
    TileCoord leftU = TileCoord(toTileCoord(u[0])), leftV = TileCoord(toTileCoord(v[0]));
    TileCoord rightU = TileCoord(toTileCoord(u[1])), rightV = TileCoord(toTileCoord(v[1]));
    const int32_t leftDu = toTileCoord(u[2] - u[0]) / h, leftDv = toTileCoord(v[2] - v[0]) / h;
    const int32_t rightDu = toTileCoord(u[3] - u[1]) / h, rightDv = toTileCoord(v[3] - v[1]) / h;

    const uint32_t* texels = texture.pixels;
    for (int32_t y = 0; y < h; ++y) {
        int32_t du = int32_t(rightU - leftU) / w;
        int32_t dv = int32_t(rightV - leftV) / w;
        uint32_t* row = target->pixels + int64_t(y) * w;
        if (mode == 1) pixelops::addTileRow(row, texels, size_t(w), leftU, leftV, TileCoord(du), TileCoord(dv));
        else pixelops::tileRow(row, texels, size_t(w), leftU, leftV, TileCoord(du), TileCoord(dv));
        leftU += TileCoord(leftDu);
        leftV += TileCoord(leftDv);
        rightU += TileCoord(rightDu);
        rightV += TileCoord(rightDv);
    }
}
