#pragma once
#include <cstddef>

#include "assets/Isosurface.h"
#include "assets/Mesh.h"

namespace assets {

// Reduces a closed triangle mesh to about `targetTriangles` by collapsing its shortest edges
// first. A collapse is made only where it keeps the surface a closed two-manifold (the two
// ends of the edge share exactly the two neighbours across it) and turns no triangle over; the
// merged point is put back on the zero surface of `field`. The fine lattice of the
// polygoniser resolves legs and horns, and this brings the triangle count back down.
void simplify(Mesh& mesh, size_t targetTriangles, const Field& field);

}  // namespace assets
