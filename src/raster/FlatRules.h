#pragma once
#include <cstdint>
#include "core/PixelOps.h"
#include "raster/TriangleRaster.h"

// The pixel rules of drawFlat: one colour for the whole triangle, opaque or added. Only 1/z
// travels along the edges.
using FlatValues = Interpolants<Fixed, 0>;

struct FlatOpaque {
    uint32_t colour;
    void operator()(uint32_t& pixel, float& depth, float d, const FlatValues&) const {
        pixel = colour;
        depth = d;
    }
};

// Added light: tested against the depth buffer but never stored, so glows stack up.
struct FlatAdditive {
    uint32_t colour;
    void operator()(uint32_t& pixel, float&, float, const FlatValues&) const {
        pixel = pixelops::addSaturate(pixel, colour);
    }
};
