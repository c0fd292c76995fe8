#pragma once
#include <cstdint>

#include "engine/RenderPolygon.h"
#include "lightwave/MeshObject.h"

class Bitmap;
class Camera;
class RenderDriver;

// The mesh the scenes draw: each frame it takes its points and normals into camera space and
// projects them, and hands its triangles to the draw slot that the surface's texture mask
// chooses: by index, a run of one surface's triangles at a time, to a driver that takes them,
// otherwise (and for a triangle cut by the near plane) as its draw record filled from the
// surface, in near-plane-clipped pieces.
class meshSurfaceObject : public MeshObject {
public:
    meshSurfaceObject();
    // Pauses for a key (only on a terminal) before the mesh is taken apart.
    ~meshSurfaceObject() override;

    void render(Bitmap* target, RenderDriver* driver, Camera* camera, double time, int32_t bias) override;
    uint8_t isMarked() const override { return 0; }

    // The draw record being filled and drawn; the mesh's own empty record until the first draw.
    RenderPolygon* currentRecord;

    // The eye-light shade of an untextured polygon: its surface colour scaled by how squarely
    // the polygon faces a light at (0, 0, 1) in camera space.
    static uint32_t shade(const SurfacePolygon& polygon, uint32_t colour);
    // The environment-map texel for a camera-space unit normal: (n.x, n.y) * 127 + 128.
    static TexCoord environmentCoord(const Vector& normal);

private:
    // The stages of render, in order: the frame's set-up; the points taken into camera space and
    // projected; then per batch of polygons their shading, their set-up as runs of triangles by
    // index or as records, and their fill.
    struct Frame;
    struct Batch;
    Frame beginFrame(Bitmap* target, RenderDriver* driver, Camera* camera, int32_t bias);
    void transformAndProject(Frame& f);
    void shadeBatch(Frame& f, Batch& b, int32_t first, int32_t last);
    void setUpBatch(Frame& f, Batch& b);
    bool appendToRun(Frame& f, Batch& b, const SurfacePolygon& p, int32_t i, const int32_t* corners);
    bool openRun(Frame& f, Batch& b, const PolygonSurface& surface);
    void fillBatch(Frame& f, Batch& b, int32_t next);
    // Corner k's environment texel, once per point and draw where the corner is a point of the
    // corner index, else from the corner's own normal: the same value either way.
    TexCoord texelOf(Frame& f, int32_t polygon, int k, const Vertex* corner);
    // The texel of point at, a corner the caller has matched to the mesh's point.
    TexCoord texelOfPoint(Frame& f, int32_t at);

    RenderPolygon ownRecord_;
    uint32_t draws_ = 0;  // counts renders, for the per-point light directions
    // Whether the last draw's triangles took light directions or environment texels per point.
    bool wantedLight_ = false;
    bool wantedTexels_ = false;
};
