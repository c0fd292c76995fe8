#include "lightwave/LwoLoader.h"

#include <cstdio>
#include <new>
#include <vector>

#include "runtime/DataPath.h"

namespace {

// The whole FORM of an open file: its declared size plus the tag and size field, but never
// more than the file holds, so a hostile size field cannot ask for gigabytes.
bool readForm(std::FILE* f, std::vector<uint8_t>& bytes) {
    uint8_t header[8] = {};
    size_t got = std::fread(header, 1, sizeof header, f);
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    long fileSize = std::ftell(f);
    if (fileSize < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    size_t wanted = size_t(fileSize);
    if (got == sizeof header) {
        size_t declared = size_t(readWord32(header + 4)) + 8;
        if (declared < wanted) wanted = declared;
    }
    bytes.resize(wanted);
    return std::fread(bytes.data(), 1, wanted, f) == wanted;
}

}  // namespace

bool LwoLoader::load(const char* path) {
    object_ = std::make_unique<LightwaveObject>(path);
    std::FILE* f = openDataFile(path, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open the object file\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    bool read;
    try {
        read = readForm(f, bytes);
    } catch (const std::bad_alloc&) {
        std::printf("DATA WAS NULL \n");
        std::fclose(f);
        return false;
    }
    std::fclose(f);
    if (!read) {
        std::fprintf(stderr, "%s: read error\n", path);
        std::printf("COULDNT READ LWO FILE..... \n");
        return false;
    }
    return parsed(bytes.data(), bytes.size());
}

bool LwoLoader::loadFromMemory(const uint8_t* data, size_t size, const char* name) {
    object_ = std::make_unique<LightwaveObject>(name);
    return parsed(data, size);
}

bool LwoLoader::parsed(const uint8_t* data, size_t size) {
    if (object_->parse(data, size)) return true;
    std::printf("COULDNT READ LWO FILE..... \n");
    return false;
}
