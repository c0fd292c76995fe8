#pragma once
#include <cstdint>
#include <memory>
#include "engine/Matrix.h"
#include "engine/SceneObject.h"
#include "engine/Vertex.h"

// Up to 50000 points: local-space sources owned by the caller, and one owned Vertex per source
// that receives the transformed position. The two pointer tables are allocated once, at
// construction, so adding points and transforming them never allocates a table.
class PointCloud : public KeyframedObject {
public:
    static constexpr int32_t capacity = 50000;

    PointCloud();
    ~PointCloud() override;

    // Keeps the pointer v and makes its transformed vertex (a copy of v's x, y, z). Returns 0,
    // or -1 when the cloud is full.
    int32_t addPoint(Vector* v);

    // The pointer at i for any i below the capacity (null past count), null otherwise.
    // Inline: the mesh code asks for points one at a time in its per-frame loops.
    Vector* source(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(capacity) ? sources[i] : nullptr;
    }
    Vertex* point(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(capacity) ? points[i] : nullptr;
    }
    int32_t pointCount() const { return count; }

    // points[i].position = transform(*sources[i], M) for every point.
    void transformPoints(const Matrix& M);

protected:
    std::unique_ptr<Vector*[]> sources;
    std::unique_ptr<Vertex*[]> points;
    int32_t count = 0;
};
