#pragma once
#include <cstdint>
#include "raster/TriangleRaster.h"

// The textured spans eight pixels at a time in AVX2, for the CPUs that have it (the row path
// core/PixelOps.h picks at run time). Each lane does what the four-pixel SSE2 form
// (raster/Simd.h) does for its pixel, in the same operations: 1/z stepped one pixel after the
// other in scalar adds, the 16.16 attributes in wrapping 32-bit lanes, the ordered d > stored
// test, and pixels and depth cells that fail it written back with their own bits.
//
// Each function draws the whole span, columns x .. right - 1, its last 1 to 7 pixels as one
// masked group of eight, and returns right.
namespace texturedlanes {

// Whether the wide forms below are the ones to draw with (the AVX2 row path is active).
bool wideActive();

using Values2 = Interpolants<Fixed, 2>;
using Values4 = Interpolants<Fixed, 4>;

int64_t opaque(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right, const Values2& at,
               const Values2& slope, float bias);
int64_t additive(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right, const Values2& at,
                 const Values2& slope, float bias);
int64_t half(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right, const Values2& at,
             const Values2& slope, float bias);
// weight: the old pixel's share, 0..255.
int64_t weighted(const uint32_t* texture, uint32_t weight, uint32_t* pixels, float* depth, int64_t x,
                 int64_t right, const Values2& at, const Values2& slope, float bias);
int64_t bumpEnvironment(const uint32_t* gradients, const uint32_t* environment, uint32_t* pixels, float* depth,
                        int64_t x, int64_t right, const Values4& at, const Values4& slope, float bias);

}  // namespace texturedlanes
