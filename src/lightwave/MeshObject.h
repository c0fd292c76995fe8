#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Matrix.h"
#include "engine/PointCloud.h"
#include "engine/TriangleRun.h"
#include "lightwave/SurfacePolygon.h"

// A triangle mesh: the point cloud's points are its vertices (sources in object space, points
// in camera space after a render) and up to 15000 triangles refer to the points.
class MeshObject : public PointCloud {
public:
    static constexpr int32_t maxPolygons = 15000;

    MeshObject();
    // Pauses for a key (only on a terminal), then deletes every polygon; the first polygon of
    // each surface takes the surface with it.
    ~MeshObject() override;

    bool isMesh() const override { return true; }

    // A new object-space vertex owned by the mesh, added as the next point. Returns 0, or -1
    // when the point cloud is full (nothing is kept then).
    int32_t addVertex(double x, double y, double z);
    // The object-space vertex of point i (position and normal), or null.
    Vertex* localVertex(int32_t i) const {
        return (i >= 0 && size_t(i) < localVertices_.size()) ? localVertices_[size_t(i)].get() : nullptr;
    }

    // Takes ownership, computes the face normal and returns 0; -1 when the mesh is full (the
    // caller keeps the polygon).
    int32_t addPolygon(SurfacePolygon* polygon);
    SurfacePolygon* polygon(int32_t i) const { return (i >= 0 && i < count_) ? polygons_[i] : nullptr; }
    int32_t polygonCount() const { return count_; }
    // All polygonCount() polygons in order, for loops that walk every one.
    SurfacePolygon* const* polygonList() const { return polygons_.get(); }
    bool isEnabled(int32_t i) const { return enabled_[i] != 0; }
    // For tests; a mesh starts with every polygon enabled.
    void setEnabled(int32_t i, bool on) { enabled_[i] = on ? 255 : 0; }

    // Gives every polygon the surface s. The surfaces they had (those the object file brought)
    // stay with the mesh and are deleted with it, after the polygons; so is s when the mesh
    // has no polygon to take it.
    void setSurfaceOfAll(PolygonSurface* s);

    // Recomputes every face normal, then the vertex normals.
    void computeVertexNormals();

    // Builds the corner index (and the per-point tables that come with it) when the points or
    // polygons changed since it was last built. It allocates: loaders call it once a mesh is
    // complete, so that drawing never has to.
    void prepareCornerIndex();
    // The point index of corner k of polygon p at [3 p + k] (-1 for a corner the polygon lacks
    // or that is no point of this mesh), or null while the corner index is out of date.
    const int32_t* cornerPoints() const {
        return indexedPolygons_ == count_ && indexedPoints_ == pointCount() ? cornerPoint_.data() : nullptr;
    }
    // The renderer's per-frame projections of the points (raster/ScreenPoint.h), indexed by
    // point; sized with the corner index (valid while cornerPoints() is not null). A point that
    // is not drawable has row kNotDrawableRow.
    static constexpr int32_t kNotDrawableRow = INT32_MIN;
    ProjectedPoint* screenPoints() { return screenPoints_.data(); }
    // Per point, the renderer's normalised direction from the eye light, and the draw it was
    // taken in (sized with the corner index, like the screen points).
    Vector* lightDirections() { return lightDirections_.data(); }
    uint32_t* lightDirectionDraws() { return lightDirectionDraws_.data(); }
    // Per point, its environment-map texel and the draw it was taken in (likewise).
    TexCoord* environmentTexels() { return environmentTexels_.data(); }
    uint32_t* environmentTexelDraws() { return environmentTexelDraws_.data(); }

    // world = Rx * Ry * Rz * scale * translation from the current channel values; the rotation
    // alone is kept for turning normals.
    void updateTransform() override;

    Matrix rotationMatrix;

private:
    void buildCornerIndex();
    // The vertex normals from faceNormals_ (one per polygon, in polygon order).
    void sumFaceNormals();

    std::unique_ptr<SurfacePolygon*[]> polygons_;
    std::unique_ptr<uint8_t[]> enabled_;
    int32_t count_ = 0;
    std::vector<std::unique_ptr<Vertex>> localVertices_;
    std::vector<PolygonSurface*> replacedSurfaces_;

    // Point i's triangles are cornerPolygon_[cornerStart_[i] .. cornerStart_[i + 1]).
    std::vector<int32_t> cornerStart_;
    std::vector<int32_t> cornerPolygon_;
    std::vector<int32_t> cornerPoint_;  // three per polygon
    std::vector<Vector> faceNormals_;   // each polygon's face normal, gathered for the sums
    std::vector<ProjectedPoint> screenPoints_;
    std::vector<Vector> lightDirections_;
    std::vector<uint32_t> lightDirectionDraws_;
    std::vector<TexCoord> environmentTexels_;
    std::vector<uint32_t> environmentTexelDraws_;
    int32_t indexedPolygons_ = -1, indexedPoints_ = -1;
};
