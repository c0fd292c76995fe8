#pragma once
#include <vector>

#include "assets/Mesh.h"

// Closed solids for the show's objects. Each function adds geometry to `mesh` with the given
// surface index; every result is closed and wound outward.
namespace assets {

// A point of a lathe profile: distance from the Y axis and height.
struct ProfilePoint {
    float r, y;
};

// Revolves a profile about the Y axis in `segments` steps. An open profile must start and end on
// the axis (r = 0): those ends become single pole points. A closed profile (loop) must stay off
// the axis and is joined last to first, giving a torus-like solid.
void addLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments, bool loop, int surface);

// Geodesic sphere: an icosahedron subdivided `levels` times (20 * 4^levels triangles).
void addSphere(Mesh& mesh, float radius, int levels, int surface);

// Torus about the Y axis: ring radius R, tube radius r.
void addTorus(Mesh& mesh, float R, float r, int segments, int sides, int surface);

// Flat ring about the Y axis with a rounded-rectangle cross-section.
void addRing(Mesh& mesh, float inner, float outer, float thickness, int segments, int surface);

// A drink can about 2 units tall, standing on the Y axis, with rims and a recessed lid.
void addCan(Mesh& mesh, int segments, int surface);

// A tube of radius `tube` along the (p, q) torus knot that winds p times round the Y axis and q
// times through the hole, on a torus of ring radius R and tube radius r: `segments` rings of
// `sides` points, each ring square to the curve (Frenet frame, which closes on itself).
void addTorusKnot(Mesh& mesh, int p, int q, float R, float r, float tube, int segments, int sides,
                  int surface);

// Signed volume of the mesh: positive when the triangles are wound outward.
float signedVolume(const Mesh& mesh);

// Reverses every triangle added from index `first` on when those enclose negative volume.
void orientOutward(Mesh& mesh, size_t first);

}  // namespace assets
