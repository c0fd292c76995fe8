#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// The generator's own mesh form: shared points, triangles naming them, and surfaces. Triangles
// only: the show's mesh builder keeps the first three corners of a polygon, so a quad would lose
// half of itself. Winding: cross(b - a, c - b) points out of the solid, which is the side the
// show lights and the side its back-face test keeps.
namespace assets {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// A planar image map: the picture is projected along one axis over `size`, centred on `centre`.
struct PlanarMap {
    std::string image;  // file name as the show opens it, e.g. "part2/bolltex.pcx"
    int axis = 2;       // 0 X, 1 Y, 2 Z
    Vec3 size;
    Vec3 centre;
};

struct Surface {
    std::string name;
    uint8_t red = 200, green = 200, blue = 200;
    bool textured = false;
    PlanarMap map;
};

struct Triangle {
    uint16_t a, b, c;
    uint16_t surface;  // 0-based here; the file stores it 1-based
};

struct Mesh {
    std::vector<Vec3> points;
    std::vector<Triangle> triangles;
    std::vector<Surface> surfaces;

    uint16_t addPoint(Vec3 p) {
        points.push_back(p);
        return uint16_t(points.size() - 1);
    }
    void addTriangle(int a, int b, int c, int surface = 0) {
        triangles.push_back({uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(surface)});
    }
    // Moves every point so that the bounding box is centred on the origin.
    void centre();
    // Multiplies every point by k.
    void scale(float k);
    // Extent of the bounding box along x, y, z.
    Vec3 extent() const;
};

// A mesh with its path in the data tree.
struct NamedMesh {
    std::string path;
    Mesh mesh;
};

}  // namespace assets
