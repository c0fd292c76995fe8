#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/Mesh.h"

namespace assets {

// An LWOB object: FORM/LWOB holding PNTS, SRFS, POLS and one SURF per surface, all numbers
// big-endian, every name NUL-terminated and padded to even length, so that no chunk or
// sub-chunk has an odd size (the show's reader skips no pad bytes). A SURF holds COLR and, for
// a planar image map, CTEX "Planar Image Map", TFLG (the axis bit), TSIZ, TCTR and TIMG.
// Throws std::invalid_argument for a mesh the format cannot hold (over 65535 points, a
// triangle naming a missing point or surface).
std::vector<uint8_t> encodeLwo(const Mesh& mesh);

}  // namespace assets
