#include "assets/Bull.h"

#include <cmath>
#include <vector>

#include "assets/Isosurface.h"
#include "assets/Simplify.h"

namespace assets {

namespace {

// An ellipsoid given by the two ends of its long axis and its half-thickness across it.
struct Ellipsoid {
    Vec3 centre;
    Vec3 axis;  // unit, along the long axis
    Vec3 side;  // unit, across (x-ish)
    Vec3 up;    // unit, across (y-ish)
    float halfLength, halfWidth, halfHeight;
};

Ellipsoid between(Vec3 a, Vec3 b, float halfWidth, float halfHeight) {
    Ellipsoid e;
    e.centre = (a + b) * 0.5f;
    const Vec3 d = b - a;
    e.halfLength = length(d) * 0.5f;
    e.axis = d * (1.0f / length(d));
    // Any vector not parallel to the axis gives the cross directions.
    const Vec3 helper = std::fabs(e.axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    e.side = cross(helper, e.axis);
    e.side = e.side * (1.0f / length(e.side));
    e.up = cross(e.axis, e.side);
    e.halfWidth = halfWidth;
    e.halfHeight = halfHeight;
    return e;
}

// Scaled distance: 1 on the ellipsoid's surface, 0 at its centre.
float reach(const Ellipsoid& e, Vec3 p) {
    const Vec3 q = p - e.centre;
    const float u = dot(q, e.axis) / e.halfLength, v = dot(q, e.side) / e.halfWidth,
                w = dot(q, e.up) / e.halfHeight;
    return std::sqrt(u * u + v * v + w * w);
}

std::vector<Ellipsoid> bullParts() {
    std::vector<Ellipsoid> parts = {
        between({0, 0.05f, -0.80f}, {0, 0.10f, 0.75f}, 0.40f, 0.40f),   // barrel
        between({0, 0.05f, 0.10f}, {0, 0.28f, 0.85f}, 0.44f, 0.50f),    // chest and hump
        between({0, 0.02f, -0.95f}, {0, 0.10f, -0.20f}, 0.37f, 0.42f),  // hindquarters
        between({0, 0.22f, 0.70f}, {0, 0.02f, 1.20f}, 0.26f, 0.30f),    // neck
        between({0, 0.08f, 1.12f}, {0, -0.30f, 1.42f}, 0.23f, 0.22f),   // head, nose down
        between({0, -0.28f, 1.36f}, {0, -0.36f, 1.50f}, 0.18f, 0.15f),  // muzzle
        between({0, -0.30f, 0.25f}, {0, -0.28f, 0.75f}, 0.16f, 0.18f),  // dewlap under the chest
    };
    for (float s : {-1.0f, 1.0f}) {
        // Horns: out sideways from the poll, then curving up and forward to a point.
        parts.push_back(between({s * 0.10f, 0.17f, 1.08f}, {s * 0.42f, 0.22f, 1.06f}, 0.10f, 0.10f));
        parts.push_back(between({s * 0.39f, 0.21f, 1.06f}, {s * 0.60f, 0.38f, 1.17f}, 0.085f, 0.085f));
        parts.push_back(between({s * 0.58f, 0.34f, 1.15f}, {s * 0.60f, 0.58f, 1.32f}, 0.065f, 0.065f));
        // Ears, just below and behind the horns.
        parts.push_back(between({s * 0.16f, 0.05f, 1.02f}, {s * 0.36f, 0.00f, 0.98f}, 0.05f, 0.08f));
        // Front legs: forearm, cannon, hoof.
        parts.push_back(between({s * 0.22f, -0.10f, 0.55f}, {s * 0.22f, -0.66f, 0.58f}, 0.15f, 0.17f));
        parts.push_back(between({s * 0.22f, -0.50f, 0.58f}, {s * 0.22f, -0.98f, 0.60f}, 0.11f, 0.12f));
        parts.push_back(between({s * 0.22f, -0.98f, 0.56f}, {s * 0.22f, -1.00f, 0.70f}, 0.12f, 0.10f));
        // Hind legs: thigh angled back, then the hock down to the hoof.
        parts.push_back(between({s * 0.22f, -0.02f, -0.58f}, {s * 0.22f, -0.58f, -0.80f}, 0.17f, 0.21f));
        parts.push_back(between({s * 0.22f, -0.48f, -0.81f}, {s * 0.22f, -0.98f, -0.70f}, 0.11f, 0.12f));
        parts.push_back(between({s * 0.22f, -0.98f, -0.74f}, {s * 0.22f, -1.00f, -0.60f}, 0.12f, 0.10f));
    }
    // Tail: from the rump down the back of the thighs, ending in a tuft.
    parts.push_back(between({0, 0.26f, -0.86f}, {0, -0.05f, -1.06f}, 0.075f, 0.075f));
    parts.push_back(between({0, -0.02f, -1.05f}, {0, -0.50f, -1.09f}, 0.065f, 0.065f));
    parts.push_back(between({0, -0.46f, -1.09f}, {0, -0.74f, -1.06f}, 0.10f, 0.10f));
    return parts;
}

}  // namespace

Mesh makeBull(float length, int cells, size_t triangles, const Surface& surface) {
    const std::vector<Ellipsoid> parts = bullParts();
    // Each part contributes exp(k (1 - reach)): exactly 1 on its own surface. The solid is
    // where the sum passes 1, so lone parts keep their shape and neighbours melt together
    // with a fillet whose width falls as k grows.
    const float k = 6.5f;
    Field field = [&](Vec3 p) {
        float sum = 0;
        for (const Ellipsoid& e : parts) sum += std::exp(k * (1.0f - reach(e, p)));
        return sum - 1.0f;
    };
    Mesh mesh;
    mesh.surfaces.push_back(surface);
    polygonise(mesh, field, {-0.85f, -1.25f, -1.3f}, {0.85f, 0.85f, 1.75f}, cells, 0);
    simplify(mesh, triangles, field);
    mesh.centre();
    mesh.scale(length / mesh.extent().z);
    return mesh;
}

}  // namespace assets
