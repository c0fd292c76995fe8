#include "lightwave/LwoLoader.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/DataPath.h"

namespace {

// The whole FORM: its declared size plus the tag and size field, but never more than the file
// holds, so a hostile size field cannot ask for gigabytes.
void keepForm(std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8) return;
    const size_t declared = size_t(readWord32(bytes.data() + 4)) + 8;
    if (declared < bytes.size()) bytes.resize(declared);
}

}  // namespace

bool LwoLoader::load(const char* path) {
    object_ = std::make_unique<LightwaveObject>(path);
    // A file that cannot be opened leaves the object empty with nothing on standard output.
    std::FILE* f = openDataFile(path, "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open the object file\n", path);
        return false;
    }
    std::fclose(f);
    std::vector<uint8_t> bytes;
    std::string error;
    bool read;
    try {
        read = readDataFile(path, bytes, &error);
    } catch (const std::bad_alloc&) {
        std::printf("DATA WAS NULL \n");
        return false;
    }
    if (!read) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        std::printf("COULDNT READ LWO FILE..... \n");
        return false;
    }
    keepForm(bytes);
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
