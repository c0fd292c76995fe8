#pragma once
#include <cstdint>

#include "engine/RenderPolygon.h"
#include "lightwave/MeshObject.h"

class Bitmap;
class Camera;
class RenderDriver;

// The mesh the scenes draw: each frame it takes its points and normals into camera space,
// fills every triangle's draw record from its surface and hands the near-plane-clipped pieces
// to the draw slot that the surface's texture mask chooses.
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
    RenderPolygon ownRecord_;
    uint32_t draws_ = 0;  // counts renders, for the per-point light directions
    // Whether the last draw's triangles took light directions or environment texels per point.
    bool wantedLight_ = false;
    bool wantedTexels_ = false;
};
