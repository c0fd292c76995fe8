/*
 * Recentres, scales and measures a mesh by its points alone; triangles refer to points by index,
 * so they stay valid throughout.
 */
#include "assets/Mesh.h"

#include <algorithm>

namespace assets {

static void bounds(const std::vector<Vec3>& points, Vec3& lo, Vec3& hi) {
    // Seeding from a real point keeps the origin out of the box; no points give a zero box.
    lo = hi = points.empty() ? Vec3{} : points[0];
    for (const Vec3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

void Mesh::centre() {
    Vec3 lo, hi;
    bounds(points, lo, hi);
    const Vec3 mid = (lo + hi) * 0.5f;
    for (Vec3& p : points) p = p - mid;
}

void Mesh::scale(float k) {
    for (Vec3& p : points) p = p * k;
}

Vec3 Mesh::extent() const {
    Vec3 lo, hi;
    bounds(points, lo, hi);
    return hi - lo;
}

}  // namespace assets
