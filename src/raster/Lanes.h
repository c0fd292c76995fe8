#pragma once
#include <cmath>
#include <cstdint>
#include "core/PixelOps.h"
#include "engine/Vertex.h"

// Tests the raster makes for many items before any of them is drawn, several to a register:
// each lane does the very operations the plain form does for its item, in the same order, so
// the two give the same answer for every input, NaN and infinities included. The plain form is
// the reference; the SSE2 form is the x86-64 baseline and the AVX2 form is taken where the row
// operations run on AVX2 (core/PixelOps.h picks it at run time, and tests and tools may choose).
namespace lanes {

// The sprite filler's early test: a sprite at camera-space p is surely not drawn when it is
// nearer than nearest (behind the camera included), or when a product shows its centre a
// column or row past an edge: |x W| >= columnLimit z or |y W| >= rowLimit z. A NaN never makes
// a sprite unseen here (every comparison with it is false): the filler's exact path decides.
struct SpriteBounds {
    double width;        // the target's width W
    double columnLimit;  // (W >> 1) + 2
    double rowLimit;     // (H >> 1) + 2
    double nearest;
};

inline bool spriteSurelyUnseen(const Vector& p, const SpriteBounds& b) {
    return p.z < b.nearest || std::fabs(p.x * b.width) >= b.columnLimit * p.z ||
           std::fabs(p.y * b.width) >= b.rowLimit * p.z;
}

// The indices i in [0, count) of the points whose sprites may be seen, in order, into kept;
// returns how many. Each form gives the same list.
int32_t seenSpritesReference(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
int32_t seenSpritesSse2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
int32_t seenSpritesAvx2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
// The form of the active row path.
int32_t seenSprites(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);

}  // namespace lanes
