#include "raster/NearClipper.h"

#include <cmath>

#include "engine/RenderPolygon.h"
#include "raster/FixedPoint.h"

namespace {

// The records every call reuses: the two intersection points and the second triangle.
struct ClipStorage {
    Vertex q1;
    Vertex q2;
    RenderPolygon second;
};

ClipStorage& clipStorage() {
    static ClipStorage storage;
    return storage;
}

// A point where an edge meets the near plane, with both coordinate pairs interpolated at the
// same t in double precision and cut to whole texels, as the polygon setters store them.
struct PlanePoint {
    Vector position;
    TexCoord uv;
    TexCoord uv2;
};

TexCoord wholeTexels(double u, double v) {
    return {static_cast<float>(truncToInt(u)), static_cast<float>(truncToInt(v))};
}

TexCoord interpolate(const TexCoord& a, const TexCoord& b, double t) {
    return wholeTexels(a.u + (double(b.u) - a.u) * t, a.v + (double(b.v) - a.v) * t);
}

// The point on the edge from vertex a to vertex b where z = 4.
PlanePoint cutEdge(const RenderPolygon& p, int a, int b) {
    const Vector& pa = p.vertices[a]->position;
    const Vector& pb = p.vertices[b]->position;
    const double t = (kNearPlaneZ - pa.z) / (pb.z - pa.z);
    return {Vector(pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t, kNearPlaneZ),
            interpolate(p.uv[a], p.uv[b], t), interpolate(p.uv2[a], p.uv2[b], t)};
}

void placeCorner(RenderPolygon& p, int corner, Vertex* vertex, const PlanePoint& point) {
    vertex->position = point.position;
    p.vertices[corner] = vertex;
    p.uv[corner] = point.uv;
    p.uv2[corner] = point.uv2;
}

bool behind(const RenderPolygon& p, int i) { return p.vertices[i]->position.z < kNearPlaneZ; }

// A corner that is not a number (an object file with a NaN point, a camera put at a NaN place)
// is neither behind nor in front: such a triangle has no place on the screen.
bool finite(const RenderPolygon& p) {
    for (int i = 0; i < 3; ++i) {
        const Vector& v = p.vertices[i]->position;
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    }
    return true;
}

}  // namespace

ClipResult clipNear(RenderPolygon* polygon) {
    ClipStorage& shared = clipStorage();
    ClipResult result{polygon, &shared.second, false, false};
    if (!finite(*polygon)) return result;
    const int behindCount = behind(*polygon, 0) + behind(*polygon, 1) + behind(*polygon, 2);
    if (behindCount == 3) return result;
    result.drawFirst = true;
    if (behindCount == 0) return result;
    // Corners move from here on: the slots project them afresh.
    for (const ScreenPoint*& s : polygon->screen) s = nullptr;

    // k is the vertex the case singles out: the one behind, or the one in front.
    const bool singleBehind = behindCount == 1;
    int k = 0;
    while (behind(*polygon, k) != singleBehind) ++k;
    const int next = (k + 1) % 3, prev = (k + 2) % 3;
    const PlanePoint q1 = cutEdge(*polygon, next, k);
    const PlanePoint q2 = cutEdge(*polygon, k, prev);

    if (!singleBehind) {
        // Two behind: the corner in front keeps its place, its neighbours move onto the plane.
        placeCorner(*polygon, next, &shared.q1, q1);
        placeCorner(*polygon, prev, &shared.q2, q2);
        return result;
    }

    // One behind: the quadrilateral in front is cut into (Q2, next, prev) in the polygon itself
    // and (next, Q2, Q1) in the shared record. Both keep the polygon's winding, so the
    // back-face test decides for them as for the whole.
    RenderPolygon& second = shared.second;
    second.vertexCount = 3;
    second.vertices[0] = polygon->vertices[next];
    second.uv[0] = wholeTexels(polygon->uv[next].u, polygon->uv[next].v);
    second.uv2[0] = wholeTexels(polygon->uv2[next].u, polygon->uv2[next].v);
    placeCorner(*polygon, k, &shared.q2, q2);
    placeCorner(second, 1, &shared.q2, q2);
    placeCorner(second, 2, &shared.q1, q1);
    second.colour = polygon->colour;
    second.faceNormal = polygon->faceNormal;
    second.blendFlags = polygon->blendFlags;
    second.transparency = polygon->transparency;
    second.texture = polygon->texture;
    second.texture2 = polygon->texture2;
    second.transparencyMap = polygon->transparencyMap;
    second.bumpMap = polygon->bumpMap;
    result.drawSecond = true;
    return result;
}
