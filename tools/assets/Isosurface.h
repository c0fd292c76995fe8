#pragma once
#include <functional>

#include "assets/Mesh.h"

namespace assets {

// A scalar field: positive inside the solid, negative outside, zero on its surface.
using Field = std::function<float(Vec3)>;

// Polygonises the zero surface of `field` inside the box [lo, hi] on a lattice of `cells`
// cubes along its longest side. Marching cubes in its tetrahedral form: each cube is split into
// six tetrahedra around its main diagonal, the same split in every cube, so neighbouring cubes
// agree on every face and the surface comes out closed without the 256-case table. Crossings
// are shared per lattice edge and kept away from the lattice points, so no triangle collapses
// to zero area. The field must be negative on the box's boundary. Triangles are wound outward
// (towards falling field values) and use surface index `surface`.
void polygonise(Mesh& mesh, const Field& field, Vec3 lo, Vec3 hi, int cells, int surface);

}  // namespace assets
