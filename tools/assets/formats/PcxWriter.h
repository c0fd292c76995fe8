#pragma once
#include <cstdint>
#include <vector>

#include "assets/Picture.h"

namespace assets {

// 24-bit run-length PCX: a 128-byte header (manufacturer 10, version 5, encoding 1, 8 bits,
// 3 planes), then per row the red, green and blue plane lines. Bytes per line is even: an odd
// width gets one zero pad byte per plane line, which the show's decoder skips as the header's
// bytes per line declares. Runs never pass 63 bytes or the end of a plane line,
// and a literal of 0xC0 or more is written as a run of one.
std::vector<uint8_t> encodePcx(const RgbImage& image);

}  // namespace assets
