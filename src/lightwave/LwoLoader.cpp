#include "lightwave/LwoLoader.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/DataDamage.h"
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
    std::vector<uint8_t> bytes;
    std::string error;
    bool read;
    try {
        read = readDataFile(path, bytes, &error, kMaxObjectFileBytes);
    } catch (const std::bad_alloc&) {
        std::printf("DATA WAS NULL \n");
        return false;
    }
    if (!read) {
        const int why = errno;
        reportDamagedData(path, "cannot read the object file: %s", error.c_str());
        // A file that cannot be opened leaves the object empty with nothing on standard output;
        // one that opened but could not be read whole gets the reader's trace line.
        if (why == EFBIG || why == EIO) std::printf("COULDNT READ LWO FILE..... \n");
        return false;
    }
    keepForm(bytes);
    return parsed(bytes.data(), bytes.size());
}

bool LwoLoader::loadFromMemory(const uint8_t* data, size_t size, const char* name, bool quiet) {
    object_ = std::make_unique<LightwaveObject>(name);
    if (quiet && size == 0) return false;
    return parsed(data, size);
}

bool LwoLoader::parsed(const uint8_t* data, size_t size) {
    if (object_->parse(data, size)) return true;
    std::printf("COULDNT READ LWO FILE..... \n");
    return false;
}
