#pragma once
#include <vector>

// Reads a whole data file, opened through openDataFile, into bytes. False when the file
// cannot be opened or read; bytes is then empty.
bool readDataFile(const char* name, std::vector<unsigned char>& bytes);
