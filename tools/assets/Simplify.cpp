#include "assets/Simplify.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets {

namespace {

// The field's unit gradient at p: the surface normal, pointing inwards.
Vec3 gradientDirection(const Field& field, Vec3 p) {
    const float h = 1e-3f;
    const Vec3 g{field(p + Vec3{h, 0, 0}) - field(p - Vec3{h, 0, 0}),
                 field(p + Vec3{0, h, 0}) - field(p - Vec3{0, h, 0}),
                 field(p + Vec3{0, 0, h}) - field(p - Vec3{0, 0, h})};
    const float len = length(g);
    return len > 0 ? g * (1.0f / len) : g;
}

// Newton steps along the field's gradient towards its zero surface. Where the field is too
// flat for that to settle within `reach` of the start, the start is kept.
Vec3 project(const Field& field, Vec3 start, float reach) {
    Vec3 p = start;
    const float h = 1e-3f;
    for (int i = 0; i < 3; ++i) {
        const float f = field(p);
        const Vec3 g{(field(p + Vec3{h, 0, 0}) - field(p - Vec3{h, 0, 0})) / (2 * h),
                     (field(p + Vec3{0, h, 0}) - field(p - Vec3{0, h, 0})) / (2 * h),
                     (field(p + Vec3{0, 0, h}) - field(p - Vec3{0, 0, h})) / (2 * h)};
        const float g2 = dot(g, g);
        if (g2 < 1e-12f) break;
        p = p - g * (f / g2);
    }
    return length(p - start) <= reach ? p : start;
}

struct Work {
    Mesh& mesh;
    std::vector<bool> alive;               // per triangle
    std::vector<std::vector<int>> around;  // per point: live triangles that use it

    int corner(int t, int k) const {
        const Triangle& tri = mesh.triangles[size_t(t)];
        return k == 0 ? tri.a : k == 1 ? tri.b : tri.c;
    }
    bool uses(int t, int p) const { return corner(t, 0) == p || corner(t, 1) == p || corner(t, 2) == p; }

    std::vector<int> neighbours(int p) const {
        std::vector<int> out;
        for (int t : around[size_t(p)])
            for (int k = 0; k < 3; ++k)
                if (corner(t, k) != p) out.push_back(corner(t, k));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    Vec3 normal(int t, int moved, Vec3 to) const {
        Vec3 v[3];
        for (int k = 0; k < 3; ++k) v[k] = corner(t, k) == moved ? to : mesh.points[size_t(corner(t, k))];
        return cross(v[1] - v[0], v[2] - v[1]);
    }

    // Moves every point towards the centre of its neighbours and back onto the surface: evens
    // out the triangles that shortest-edge collapses leave long and thin.
    void relax(const Field& field) {
        std::vector<Vec3> moved(mesh.points.size());
        for (size_t p = 0; p < mesh.points.size(); ++p) {
            moved[p] = mesh.points[p];
            const std::vector<int> ring = neighbours(int(p));
            if (ring.empty()) continue;
            Vec3 centre;
            for (int n : ring) centre = centre + mesh.points[size_t(n)];
            centre = centre * (1.0f / float(ring.size()));
            moved[p] = project(field, centre, 2 * length(centre - mesh.points[p]) + 1e-4f);
        }
        for (size_t p = 0; p < mesh.points.size(); ++p)
            if (!turnsOver(int(p), moved[p])) mesh.points[p] = moved[p];
    }

    bool turnsOver(int p, Vec3 to) const {
        for (int t : around[size_t(p)]) {
            const Vec3 before = normal(t, -1, {}), after = normal(t, p, to);
            if (dot(before, after) <= 0.3f * length(before) * length(after) || length(after) < 1e-9f)
                return true;
        }
        return false;
    }

    // Collapses point b into point a at position p, if that keeps the mesh sound.
    bool collapse(int a, int b, Vec3 p) {
        std::vector<int> shared;
        for (int t : around[size_t(a)])
            if (uses(t, b)) shared.push_back(t);
        if (shared.size() != 2) return false;
        const std::vector<int> na = neighbours(a), nb = neighbours(b);
        std::vector<int> common;
        std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
        if (common.size() != 2 || na.size() < 4 || nb.size() < 4) return false;
        // No remaining triangle may turn over or collapse.
        for (int end : {a, b})
            for (int t : around[size_t(end)]) {
                if (t == shared[0] || t == shared[1]) continue;
                const Vec3 before = normal(t, -1, {}), after = normal(t, end, p);
                if (dot(before, after) <= 0.3f * length(before) * length(after) || length(after) < 1e-9f)
                    return false;
            }
        for (int t : shared) {
            alive[size_t(t)] = false;
            for (int k = 0; k < 3; ++k) {
                auto& list = around[size_t(corner(t, k))];
                list.erase(std::remove(list.begin(), list.end(), t), list.end());
            }
        }
        for (int t : around[size_t(b)]) {
            Triangle& tri = mesh.triangles[size_t(t)];
            if (tri.a == b) tri.a = uint16_t(a);
            if (tri.b == b) tri.b = uint16_t(a);
            if (tri.c == b) tri.c = uint16_t(a);
            around[size_t(a)].push_back(t);
        }
        around[size_t(b)].clear();
        mesh.points[size_t(a)] = p;
        return true;
    }
};

}  // namespace

void simplify(Mesh& mesh, size_t targetTriangles, const Field& field) {
    Work w{mesh, std::vector<bool>(mesh.triangles.size(), true),
           std::vector<std::vector<int>>(mesh.points.size())};
    for (size_t t = 0; t < mesh.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) w.around[size_t(w.corner(int(t), k))].push_back(int(t));
    size_t live = mesh.triangles.size();

    // Edges are taken shortest first, but an edge across a bend (legs, horns, the tail) counts
    // as longer by how much the surface turns along it, so thin parts keep their girth.
    struct Edge {
        float cost, length;
        int a, b;
    };
    while (live > targetTriangles) {
        std::vector<Vec3> normal(mesh.points.size());
        for (size_t p = 0; p < mesh.points.size(); ++p)
            if (!w.around[p].empty()) normal[p] = gradientDirection(field, mesh.points[p]);
        std::vector<Edge> edges;
        for (size_t t = 0; t < mesh.triangles.size(); ++t) {
            if (!w.alive[t]) continue;
            for (int k = 0; k < 3; ++k) {
                const int a = w.corner(int(t), k), b = w.corner(int(t), (k + 1) % 3);
                if (a >= b) continue;
                const float len = length(mesh.points[size_t(a)] - mesh.points[size_t(b)]);
                const float turn = 1.0f - dot(normal[size_t(a)], normal[size_t(b)]);
                edges.push_back({len * (1.0f + 8.0f * turn), len, a, b});
            }
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
            return x.cost != y.cost ? x.cost < y.cost : (x.a != y.a ? x.a < y.a : x.b < y.b);
        });
        // One pass collapses a spread of short edges whose surroundings do not overlap.
        std::vector<bool> touched(mesh.points.size(), false);
        size_t collapsed = 0;
        for (const Edge& e : edges) {
            if (live <= targetTriangles) break;
            if (touched[size_t(e.a)] || touched[size_t(e.b)]) continue;
            const Vec3 mid = project(field, (mesh.points[size_t(e.a)] + mesh.points[size_t(e.b)]) * 0.5f,
                                     e.length);
            std::vector<int> ring = w.neighbours(e.a), ringB = w.neighbours(e.b);
            if (!w.collapse(e.a, e.b, mid)) continue;
            live -= 2;
            ++collapsed;
            touched[size_t(e.a)] = touched[size_t(e.b)] = true;
            for (int n : ring) touched[size_t(n)] = true;
            for (int n : ringB) touched[size_t(n)] = true;
        }
        if (collapsed == 0) break;
        w.relax(field);
    }
    for (int i = 0; i < 4; ++i) w.relax(field);

    // Keep the live triangles and the points they use, in their original order.
    std::vector<int> renumber(mesh.points.size(), -1);
    Mesh out;
    out.surfaces = mesh.surfaces;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        if (!w.alive[t]) continue;
        int c[3];
        for (int k = 0; k < 3; ++k) {
            int& n = renumber[size_t(w.corner(int(t), k))];
            if (n < 0) n = out.addPoint(mesh.points[size_t(w.corner(int(t), k))]);
            c[k] = n;
        }
        out.addTriangle(c[0], c[1], c[2], mesh.triangles[t].surface);
    }
    mesh = std::move(out);
}

}  // namespace assets
