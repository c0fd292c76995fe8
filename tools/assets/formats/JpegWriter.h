#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/Picture.h"

namespace assets {

// Baseline JFIF through libjpeg's compression side, at a fixed quality and without chroma
// subsampling (the glows have thin coloured edges). libjpeg writes no time stamps, so the
// same picture always gives the same bytes. Throws std::runtime_error with libjpeg's message.
std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality = 92);

}  // namespace assets
