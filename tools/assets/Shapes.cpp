/*
 * Appends closed triangle solids to a mesh: tubes along a knot, profiles turned about the y axis,
 * and subdivided spheres. A builder notes where its own triangles begin, adds points and
 * triangles, then turns only those triangles outward, so several shapes can share one mesh. The
 * torus, ring and can just compute a profile and hand it to addLathe. Triangle indices are 16 bits
 * wide, so one mesh can address at most 65,536 points.
 */
#include "assets/Shapes.h"

#include <cmath>
#include <array>
#include <map>
#include <utility>
#include "core/MathConstants.h"

namespace assets {

// Sums signed tetrahedra from the origin to each triangle: corners (1,0,0), (0,1,0), (0,0,1) give
// 1/6. For a closed surface the parts outside cancel, so the origin may lie anywhere.
float signedVolume(const Mesh& mesh) {
    double v = 0;
    for (const Triangle& t : mesh.triangles)
        v += dot(mesh.points[t.a], cross(mesh.points[t.b], mesh.points[t.c]));
    return float(v / 6.0);
}

// Flips all triangles from `first` on, or none, by the sign of their volume. They must form a
// closed, consistently wound surface, since one stray triangle would stay stray. Only the sign
// counts, so the sum is not divided by 6.
void orientOutward(Mesh& mesh, size_t first) {
    double v = 0;
    for (size_t i = first; i < mesh.triangles.size(); ++i) {
        const Triangle& t = mesh.triangles[i];
        v += dot(mesh.points[t.a], cross(mesh.points[t.b], mesh.points[t.c]));
    }
    if (v >= 0) return;
    for (size_t i = first; i < mesh.triangles.size(); ++i)
        std::swap(mesh.triangles[i].b, mesh.triangles[i].c);
}

void addTorusKnot(Mesh& mesh, int p, int q, float R, float r, float tube, int segments, int sides,
                  int surface) {
    const size_t firstTriangle = mesh.triangles.size();
    // p counts turns about the y axis and q turns around the circle of radius r; as both are whole
    // numbers, the curve closes at s = 2 pi.
    auto curve = [&](double s) {
        const double e = R + r * std::cos(q * s);
        return std::array<double, 3>{e * std::cos(p * s), r * std::sin(q * s), e * std::sin(p * s)};
    };
    auto sub = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    auto unit = [](std::array<double, 3> a) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    auto crossd = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
    };
    const int first = int(mesh.points.size());
    const double h = 1e-3;
    for (int i = 0; i < segments; ++i) {
        const double s = kTwoPi * i / segments;
        const auto c = curve(s), ahead = curve(s + h), behind = curve(s - h);
        const auto tangent = unit(sub(ahead, behind));
        // The curvature vector points from the curve towards the centre of its bend.
        const auto bend = sub(sub(ahead, c), sub(c, behind));
        // The frame comes from the bend, so it returns to its start after a full circuit and the
        // ends meet without a twist. A straight stretch has no bend, and unit would divide by zero
        // there.
        const auto binormal = unit(crossd(tangent, bend));
        const auto normal = crossd(binormal, tangent);
        for (int k = 0; k < sides; ++k) {
            const double a = kTwoPi * k / sides;
            const double cn = std::cos(a) * tube, sn = std::sin(a) * tube;
            mesh.addPoint({float(c[0] + cn * normal[0] + sn * binormal[0]),
                           float(c[1] + cn * normal[1] + sn * binormal[1]),
                           float(c[2] + cn * normal[2] + sn * binormal[2])});
        }
    }
    // Both indices wrap, closing the tube and each ring: with 4 segments of 3 sides, at(4, 3) is
    // `first` again.
    auto at = [&](int i, int k) { return first + (i % segments) * sides + (k % sides); };
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k < sides; ++k) {
            mesh.addTriangle(at(i, k), at(i + 1, k), at(i + 1, k + 1), surface);
            mesh.addTriangle(at(i, k), at(i + 1, k + 1), at(i, k + 1), surface);
        }
    // Each ring's winding follows the frame's handedness, which is the same all along: one
    // test on a single ring's neighbourhood decides for the whole tube.
    const Triangle& t = mesh.triangles[firstTriangle];
    const Vec3 n = cross(mesh.points[t.b] - mesh.points[t.a], mesh.points[t.c] - mesh.points[t.a]);
    const auto c0 = curve(0.0);
    const Vec3 out = mesh.points[t.a] - Vec3{float(c0[0]), float(c0[1]), float(c0[2])};
    if (dot(n, out) < 0)
        for (size_t i = firstTriangle; i < mesh.triangles.size(); ++i)
            std::swap(mesh.triangles[i].b, mesh.triangles[i].c);
}

// An open profile needs at least three points; its ends become poles on the axis, with only their
// y used. A looped profile joins its last ring to its first. The can's 22 points give 20 rings, 19
// bands and two fans, or 40 triangles per segment.
void addLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments, bool loop, int surface) {
    const size_t firstTriangle = mesh.triangles.size();
    const int n = int(profile.size());
    // Rings of points for every profile point off the axis; poles for the ends of an open profile.
    const int ringFirst = loop ? 0 : 1, ringLast = loop ? n - 1 : n - 2;
    std::vector<int> ringStart(size_t(n), -1);
    int bottomPole = -1, topPole = -1;
    if (!loop) bottomPole = mesh.addPoint({0, profile.front().y, 0});
    for (int j = ringFirst; j <= ringLast; ++j) {
        ringStart[size_t(j)] = int(mesh.points.size());
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPiF * float(i) / float(segments);
            mesh.addPoint({profile[size_t(j)].r * std::cos(a), profile[size_t(j)].y,
                           profile[size_t(j)].r * std::sin(a)});
        }
    }
    if (!loop) topPole = mesh.addPoint({0, profile.back().y, 0});

    auto at = [&](int j, int i) { return ringStart[size_t(j)] + (i % segments); };
    const int bands = loop ? n : ringLast - ringFirst;
    for (int b = 0; b < bands; ++b) {
        const int j0 = ringFirst + b, j1 = loop ? (j0 + 1) % n : j0 + 1;
        for (int i = 0; i < segments; ++i) {
            mesh.addTriangle(at(j0, i), at(j1, i), at(j1, i + 1), surface);
            mesh.addTriangle(at(j0, i), at(j1, i + 1), at(j0, i + 1), surface);
        }
    }
    if (!loop) {
        for (int i = 0; i < segments; ++i) {
            // The fans run their shared ring edges opposite to the bands, so the winding is
            // consistent and orientOutward can flip the shape as a whole.
            mesh.addTriangle(bottomPole, at(ringFirst, i), at(ringFirst, i + 1), surface);
            mesh.addTriangle(topPole, at(ringLast, i + 1), at(ringLast, i), surface);
        }
    }
    orientOutward(mesh, firstTriangle);
}

// Starts from an icosahedron and splits every face in four per level, giving 20 * 4^levels
// triangles and 10 * 4^levels + 2 points: 320 and 162 at level 2. Level 6 has 40,962 points; level
// 7 would exceed 16-bit indices.
void addSphere(Mesh& mesh, float radius, int levels, int surface) {
    const size_t firstTriangle = mesh.triangles.size();
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> pts = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> midpoints;
        auto middle = [&](int a, int b) {
            // Sorting the ends lets both faces on an edge find the same midpoint, though one walks
            // it 0 to 11 and the other 11 to 0.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            pts.push_back((pts[size_t(a)] + pts[size_t(b)]) * 0.5f);
            return midpoints[key] = int(pts.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces.swap(next);
    }
    const int base = int(mesh.points.size());
    // Midpoints lie inside the sphere until this division by their length pushes them out to the
    // radius.
    for (const Vec3& p : pts) mesh.addPoint(p * (radius / length(p)));
    for (const auto& f : faces) mesh.addTriangle(base + f[0], base + f[1], base + f[2], surface);
    orientOutward(mesh, firstTriangle);
}

void addTorus(Mesh& mesh, float R, float r, int segments, int sides, int surface) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * kPiF * float(i) / float(sides);
        profile.push_back({R + r * std::cos(a), r * std::sin(a)});
    }
    addLathe(mesh, profile, segments, true, surface);
}

// With inner 3, outer 5 and thickness 1, `round` is 0.3: the first arc runs from (5, 0.2) to (4.7,
// 0.5), and the step to the next arc at (3.3, 0.5) forms the flat top. The width must exceed 0.6 *
// thickness, or the corner arcs overlap.
void addRing(Mesh& mesh, float inner, float outer, float thickness, int segments, int surface) {
    // Rounded rectangle: straight faces joined by quarter circles of radius `round`.
    const float half = thickness / 2, round = thickness * 0.3f;
    const float cr[4] = {outer - round, inner + round, inner + round, outer - round};
    const float cy[4] = {half - round, half - round, -half + round, -half + round};
    const float start[4] = {0, kPiF / 2, kPiF, 3 * kPiF / 2};
    std::vector<ProfilePoint> profile;
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k <= 3; ++k) {
            const float a = start[corner] + (kPiF / 2) * float(k) / 3.0f;
            profile.push_back({cr[corner] + round * std::cos(a), cy[corner] + round * std::sin(a)});
        }
    addLathe(mesh, profile, segments, true, surface);
}

// Spans y from -1 to 1 with a largest radius of 0.63. Both profile ends lie on the axis, so
// addLathe closes the solid with poles at y = -0.96 and 0.92.
void addCan(Mesh& mesh, int segments, int surface) {
    // Bottom centre up the outside to the rolled top rim, then into the recessed lid.
    std::vector<ProfilePoint> profile = {
        {0.00f, -0.96f}, {0.30f, -0.96f}, {0.44f, -0.99f}, {0.53f, -1.00f}, {0.59f, -0.97f}, {0.62f, -0.91f},
        {0.63f, -0.86f}, {0.61f, -0.83f}, {0.63f, -0.80f}, {0.63f, -0.40f}, {0.63f, 0.00f},  {0.63f, 0.40f},
        {0.63f, 0.78f},  {0.61f, 0.84f},  {0.56f, 0.90f},  {0.57f, 0.94f},  {0.59f, 0.98f},  {0.56f, 1.00f},
        {0.52f, 0.98f},  {0.51f, 0.93f},  {0.40f, 0.92f},  {0.00f, 0.92f}};
    addLathe(mesh, profile, segments, false, surface);
}

}  // namespace assets
