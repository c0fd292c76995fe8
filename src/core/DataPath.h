#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The show names its data files the way they were written on a system with '\' as separator
// and no letter case in file names ("part5\burk.lwo", "Part6/particle.jpg"). Every data file is
// opened through these functions: '\' becomes '/', and when the exact path does not exist each
// component is matched against the directory's entries without regard to letter case.

// The path to open for a data file name: the exact path when it exists, otherwise the first
// case-insensitive match, otherwise the name with separators mapped (so errors still name it).
std::string resolveDataPath(const char* name);

// fopen of resolveDataPath(name); null (errno EISDIR) for a folder.
std::FILE* openDataFile(const char* name, const char* mode);

// Reads the whole data file, opened through openDataFile, into bytes; the file is read in
// chunks, so the stream and not a seek decides the length. False, with bytes empty and the
// reason in *error when given, when it cannot be opened or read or holds more than maxBytes.
bool readDataFile(const char* name, std::vector<unsigned char>& bytes, std::string* error = nullptr,
                  std::size_t maxBytes = static_cast<std::size_t>(-1));
