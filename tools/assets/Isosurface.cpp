#include "assets/Isosurface.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace assets {

void polygonise(Mesh& mesh, const Field& field, Vec3 lo, Vec3 hi, int cells, int surface) {
    const Vec3 span = hi - lo;
    const float step = std::max({span.x, span.y, span.z}) / float(cells);
    const int nx = int(std::ceil(span.x / step)) + 1, ny = int(std::ceil(span.y / step)) + 1,
              nz = int(std::ceil(span.z / step)) + 1;
    auto id = [&](int x, int y, int z) { return (int64_t(z) * ny + y) * nx + x; };
    auto position = [&](int64_t i) {
        const int x = int(i % nx), y = int((i / nx) % ny), z = int(i / (int64_t(nx) * ny));
        return Vec3{lo.x + x * step, lo.y + y * step, lo.z + z * step};
    };

    std::vector<float> value(size_t(nx) * ny * nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) value[size_t(id(x, y, z))] = field(position(id(x, y, z)));
    // A value of exactly zero counts as outside, so every edge is either crossed once or not.
    auto inside = [&](int64_t i) { return value[size_t(i)] > 0.0f; };

    // One surface point per crossed lattice edge, shared by every tetrahedron around that edge.
    std::unordered_map<int64_t, int> crossing;
    const int64_t points = int64_t(nx) * ny * nz;
    auto edgePoint = [&](int64_t a, int64_t b) {
        if (a > b) std::swap(a, b);
        const int64_t key = a * points + b;
        auto found = crossing.find(key);
        if (found != crossing.end()) return found->second;
        const float va = value[size_t(a)], vb = value[size_t(b)];
        // Clamped so that crossings near a lattice point stay apart: no zero-area triangles.
        const float t = std::clamp(va / (va - vb), 0.05f, 0.95f);
        const Vec3 pa = position(a), pb = position(b);
        const int index = mesh.addPoint(pa + (pb - pa) * t);
        crossing.emplace(key, index);
        return index;
    };
    auto emit = [&](int p, int q, int r, Vec3 outward) {
        const Vec3 n = cross(mesh.points[size_t(q)] - mesh.points[size_t(p)],
                             mesh.points[size_t(r)] - mesh.points[size_t(q)]);
        if (dot(n, outward) >= 0) mesh.addTriangle(p, q, r, surface);
        else mesh.addTriangle(p, r, q, surface);
    };

    // The six tetrahedra of a cube: corner 0 to corner 7 along each order of the three axes.
    static const int kAxisOrders[6][3] = {{1, 2, 4}, {1, 4, 2}, {2, 1, 4}, {2, 4, 1}, {4, 1, 2}, {4, 2, 1}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                auto corner = [&](int bits) {
                    return id(x + (bits & 1), y + ((bits >> 1) & 1), z + ((bits >> 2) & 1));
                };
                for (const auto& order : kAxisOrders) {
                    const int64_t tet[4] = {corner(0), corner(order[0]), corner(order[0] | order[1]),
                                            corner(7)};
                    int in[4], out[4], nin = 0, nout = 0;
                    for (int k = 0; k < 4; ++k) (inside(tet[k]) ? in[nin++] : out[nout++]) = k;
                    if (nin == 0 || nin == 4) continue;
                    Vec3 inCentre, outCentre;
                    for (int k = 0; k < nin; ++k) inCentre = inCentre + position(tet[in[k]]) * (1.0f / nin);
                    for (int k = 0; k < nout; ++k)
                        outCentre = outCentre + position(tet[out[k]]) * (1.0f / nout);
                    const Vec3 outward = outCentre - inCentre;
                    if (nin == 1 || nin == 3) {
                        // One corner cut off: a single triangle across its three edges.
                        const int lone = nin == 1 ? in[0] : out[0];
                        const int* others = nin == 1 ? out : in;
                        emit(edgePoint(tet[lone], tet[others[0]]), edgePoint(tet[lone], tet[others[1]]),
                             edgePoint(tet[lone], tet[others[2]]), outward);
                    } else {
                        // Two against two: a quadrilateral around the tetrahedron, as two triangles.
                        const int a = edgePoint(tet[in[0]], tet[out[0]]),
                                  b = edgePoint(tet[in[0]], tet[out[1]]);
                        const int c = edgePoint(tet[in[1]], tet[out[1]]),
                                  d = edgePoint(tet[in[1]], tet[out[0]]);
                        emit(a, b, c, outward);
                        emit(a, c, d, outward);
                    }
                }
            }
}

}  // namespace assets
