#include "script/DataFileReader.h"

#include <cstdio>

#include "runtime/DataPath.h"

bool readDataFile(const char* name, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::FILE* file = openDataFile(name, "rb");
    if (!file) return false;
    // Read in chunks rather than trusting a size from seeking: the stream decides the length.
    unsigned char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}
