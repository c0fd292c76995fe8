#pragma once
#include <cmath>
#include <cstdint>

#include "engine/Projection.h"
#include "engine/RenderPolygon.h"
#include "raster/FixedPoint.h"
#include "raster/NearClipper.h"

// The one place a camera-space point becomes what the fillers walk: the projection of
// engine/Projection.h, its 16.16 column and whole row, and 1/z in single precision. The fillers
// call it for corners they project themselves; a mesh calls it once per point and frame and
// hands the results over in RenderPolygon::screen.
inline ScreenPoint screenPointOf(const Vector& camera, int32_t width, int32_t height) {
    const Vertex s = project(camera, width, height);
    return {s.position.x, s.position.y, toFixed(s.position.x), truncToInt(s.position.y),
            1.0f / static_cast<float>(camera.z)};
}

// A corner the fillers may take as it is: finite and at or beyond the near plane. A triangle
// whose three corners are so needs no clipping.
inline bool drawableCorner(const Vector& camera) {
    return std::isfinite(camera.x) && std::isfinite(camera.y) && std::isfinite(camera.z) &&
           camera.z >= kNearPlaneZ;
}
