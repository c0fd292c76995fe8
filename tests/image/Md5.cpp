// The md5 of decoded pictures, to compare them with the published digests of the shared test
// files; the same digest vellatrox-inspect prints.
#include "ImageFixtures.h"

#include "Md5.h"

std::string md5Hex(const Bytes& bytes) {
    Md5 md5;
    md5.add(bytes.data(), bytes.size());
    return md5.hex();
}
