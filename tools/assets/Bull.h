#pragma once
#include <cstddef>

#include "assets/Mesh.h"

namespace assets {

// The bull: an implicit surface of blended ellipsoids (barrel, chest, hindquarters, neck, head,
// muzzle, horns, four legs with hooves, a tail with its tuft), polygonised into one closed mesh.
// It faces +z with its back up (+y), its bounding box centred on the origin, `length` units from
// tail to muzzle along z. `cells` sets the lattice resolution along the longest side, fine
// enough for the legs and horns; the mesh is then reduced to about `triangles`.
Mesh makeBull(float length, int cells, size_t triangles, const Surface& surface);

}  // namespace assets
