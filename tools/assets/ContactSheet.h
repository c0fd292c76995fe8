#pragma once
#include <string>

#include "assets/DataTree.h"

namespace assets {

// A PNG of every picture at its own size, each labelled with its path, followed by shaded
// views of every object (lit by its outward winding, so a face wound inwards shows dark).
// Throws std::runtime_error naming the file when it cannot be written.
void writeContactSheet(const DataTree& tree, const std::string& pngPath);

}  // namespace assets
