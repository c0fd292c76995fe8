#pragma once

// Every texture, environment map, bump map and rotozoomer picture is a 256 x 256 tile of pixel
// words with row stride 256 that wraps on both axes: a texel index is (row & 255) << 8 |
// (column & 255), and only the first 65536 words of a picture are ever read.
constexpr int kTextureSize = 256;
constexpr int kTextureMask = kTextureSize - 1;
