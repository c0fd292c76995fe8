#pragma once
#include <cstdint>
#include "engine/Vector.h"
#include "engine/Vertex.h"

// Camera space to screen: +x right, +y up, +z into the screen. Both axes scale by the width, so
// pixels are square and the horizontal field of view is 2 atan(1/2). The centre uses integer
// halves of the size. z is kept in the result for the depth rule; the normal stays zero.
// The render driver's fillers and the scene side share this one definition; callers keep z > 0
// (the near plane sits at z = 4).
inline Vertex project(const Vector& p, int32_t width, int32_t height) {
    Vertex v;
    v.position.x = p.x * width / p.z + width / 2;
    v.position.y = height / 2 - p.y * width / p.z;
    v.position.z = p.z;
    v.position.w = 1.0;
    return v;
}
