#pragma once
#include <cstdint>
#include <string>

// Writes width x height pixels of 0xAARRGGBB words (row-major, stride == width) as an 8-bit RGB
// PNG. The top byte is dropped: blends treat it as a fourth channel, so it holds no alpha.
// Returns false and sets *error (when given) to a message naming the file and the reason.
bool writePng(const char* path, const uint32_t* pixels, int width, int height, std::string* error);
