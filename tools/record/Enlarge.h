#pragma once
#include <cstdint>

// Enlarges a width x height picture by a whole factor, each pixel becoming a scale x scale
// block (nearest sampling: pixel art stays sharp). dst holds width * scale x height * scale.
void enlarge(const uint32_t* src, int width, int height, int scale, uint32_t* dst);
