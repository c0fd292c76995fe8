#pragma once
#include <cstdint>

#include "engine/RenderPolygon.h"
#include "engine/Vector.h"
#include "engine/Vertex.h"

class PolygonSurface;

// A triangle's geometry: three vertices it refers to (points of its mesh, not owned) and its
// object-space face normal with the copy turned by the mesh's rotation each frame.
class BasicPolygon {
public:
    BasicPolygon() = default;
    virtual ~BasicPolygon() = default;

    BasicPolygon(const BasicPolygon&) = delete;
    BasicPolygon& operator=(const BasicPolygon&) = delete;

    // Appends a corner and returns 0, or -1 when the triangle has its three.
    int32_t addVertex(Vertex* v);
    Vertex* vertex(int32_t i) const { return (i >= 0 && i < vertexCount) ? vertices[i] : nullptr; }
    // Read by the tests; the filler takes every polygon as a triangle.
    int32_t getVertexCount() const { return vertexCount; }

    // normalise(cross(v1 - v0, v2 - v1)) from the positions the corners hold now. A degenerate
    // triangle (or one short of corners) gets the zero normal instead of NaN, so that shading
    // and environment lookups stay defined.
    void computeFaceNormal();

    Vertex* vertices[3] = {nullptr, nullptr, nullptr};
    int32_t vertexCount = 0;
    Vector faceNormal{0.0, 0.0, 0.0};
    Vector rotatedNormal{0.0, 0.0, 0.0};
};

// A mesh triangle with its shared material, its four sets of corner coordinates and the draw
// record the renderer refills every frame.
class SurfacePolygon : public BasicPolygon {
public:
    enum CoordSet { kImageCoords = 0, kEnvCoords = 1, kBumpCoords = 2, kTranspCoords = 3 };

    SurfacePolygon() = default;
    ~SurfacePolygon() override;

    void setSurface(PolygonSurface* s) { surface_ = s; }
    PolygonSurface* surface() const { return surface_; }

    // Stores (u, v) as corner i of a coordinate set; a corner the triangle does not have is
    // refused with a message, a set above 3 is ignored.
    void setCoords(int32_t set, int32_t i, float u, float v);

    // Whether destroying this polygon also destroys its surface: the mesh gives that duty to
    // the first polygon (in polygon order) of each surface, so a shared surface dies once.
    void setDeletesSurface(bool yes) { deletesSurface_ = yes; }

private:
    // First, with the fields the renderer reads and writes every frame right behind them: a
    // mesh renders thousands of polygons a frame, and these take three or four cache lines of
    // each instead of every line the polygon has.
    PolygonSurface* surface_ = nullptr;
    bool deletesSurface_ = false;

public:
    uint32_t flatColour = 0;
    TexCoord imageCoords[3] = {};
    RenderPolygon pInfo;
    TexCoord envCoords[3] = {};
    TexCoord bumpCoords[3] = {};
    TexCoord transpCoords[3] = {};
};
