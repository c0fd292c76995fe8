#pragma once
#include <cstdint>
#include "engine/RenderPolygon.h"

class Bitmap;

// A mesh's point as the fillers take it: what raster/ScreenPoint.h works out for each point,
// once a frame. Triangles refer to the points by index, so a corner shared by six triangles is
// projected once and read by all six. The fields sit together, half a cache line to a point, so
// that a corner costs one line rather than one per field.
struct alignas(32) ProjectedPoint {
    double x = 0.0;
    double y = 0.0;
    int64_t fixedX = 0;
    int32_t row = 0;
    float w = 0.0f;
};
static_assert(sizeof(ProjectedPoint) == 32, "two projected points to a cache line");

// Consecutive triangles of one surface, drawn in order by one slot: their corners' point
// indices, three a triangle, and the surface's constant state once for all of them. Every
// corner is drawable (finite, at or beyond the near plane); the mesh clips the others itself
// and hands them over as records.
struct TriangleRun {
    const ProjectedPoint* points = nullptr;  // indexed by point
    const int32_t* corners = nullptr;  // 3 * count point indices
    int32_t count = 0;
    int32_t blendFlags = 0;
    float transparency = 0.0f;
    const Bitmap* texture = nullptr;
    const Bitmap* texture2 = nullptr;
    const uint32_t* colours = nullptr;  // flat: one a triangle
    const TexCoord* uv = nullptr;       // textured: three a triangle, first texture
    const TexCoord* uv2 = nullptr;      // bump-environment: three a triangle, second texture
};

// The slots a run can be drawn by, with the record slot each stands for.
enum class RunSlot { Flat, Textured, BumpEnvironment };
