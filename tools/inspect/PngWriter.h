#pragma once
#include <string>

class Bitmap;

// Writes the picture's red, green and blue bytes as an 8-bit RGB PNG. False with a reason when
// the file cannot be written.
bool writePng(const Bitmap& picture, const char* path, std::string& error);
