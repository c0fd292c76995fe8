#pragma once
#include <cstdint>
#include "engine/Vector.h"
#include "engine/Vertex.h"

class Bitmap;

// RenderPolygon::blendFlags: bit 0x4 says it is blended, and then the bits under 0x78 name how.
// Without 0x4 the polygon is opaque whatever the other bits hold.
constexpr int32_t kBlendedBit = 0x04;
constexpr int32_t kBlendKindMask = 0x78;
constexpr int32_t kBlendAdditive = 0x08;
constexpr int32_t kBlendTransparent = 0x20;
// Set beside kBlendedBit by a surface blended through a transparency map (no filler reads it;
// such a surface has no draw slot).
constexpr int32_t kBlendTransparencyMap = 0x40;

enum class BlendKind { Opaque, Additive, Transparent, Unknown };

inline BlendKind blendKind(int32_t flags) {
    if ((flags & kBlendedBit) == 0) return BlendKind::Opaque;
    switch (flags & kBlendKindMask) {
        case kBlendAdditive: return BlendKind::Additive;
        case kBlendTransparent: return BlendKind::Transparent;
        default: return BlendKind::Unknown;
    }
}

// One texture coordinate pair in whole texels of a 256 x 256 tile (single precision).
struct TexCoord {
    float u;
    float v;
};

// A camera-space point as the fillers see it on screen: the projected position, its 16.16
// column and whole row as the edge walk takes them, and 1/z. A mesh works these out once per
// point and frame (raster/ScreenPoint.h makes them), so triangles that share a corner share
// its division.
struct ScreenPoint {
    double x;
    double y;
    int64_t fixedX;
    int32_t row;
    float w;
};

// One triangle as the draw slots read it. Mesh objects build one per polygon, the mesh renderer
// refills it before every draw and the near-plane clipper may write a new one. The arrays are
// part of the record, so filling and copying it never allocates.
struct RenderPolygon {
    // What the draws read of every triangle comes first, 64 bytes of the record: the mesh
    // refills thousands of records a frame, and the rest is read by some slots only.

    // When set (all three or none), each corner's projection, exactly what the slot would work
    // out from the vertex itself; null, the slot projects the vertices. Whoever moves a vertex
    // clears them.
    const ScreenPoint* screen[3] = {nullptr, nullptr, nullptr};
    Vertex* vertices[3] = {nullptr, nullptr, nullptr};  // camera-space positions; not owned
    uint32_t colour = 0;   // 0xAARRGGBB for flat filling
    int32_t blendFlags = 0;
    Bitmap* texture = nullptr;          // not owned
    TexCoord uv[3] = {};                // first texture
    Bitmap* texture2 = nullptr;         // not owned
    TexCoord uv2[3] = {};               // second texture (bump gradient or added texture)
    int32_t vertexCount = 3;
    float transparency = 0.0f;          // 0 to 255
    TexCoord uv3[3] = {};  // bump or transparency map coordinates; no draw slot reads them
    Bitmap* transparencyMap = nullptr;  // carried for the mesh renderer; no draw slot reads it
    Bitmap* bumpMap = nullptr;          // likewise
    Vector faceNormal;     // normalised cross(Q - P, R - Q), made at construction

    // An empty record (no vertices, zero normal) for places that fill one in, like the clipper.
    RenderPolygon() : faceNormal(0.0, 0.0, 0.0) {}
    // Takes the three vertices in order and computes faceNormal from their positions.
    RenderPolygon(Vertex* p, Vertex* q, Vertex* r);
};
