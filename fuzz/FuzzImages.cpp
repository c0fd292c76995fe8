#include <cstdint>
#include <cstring>

#include "FuzzTargets.h"
#include "image/JpegLoader.h"
#include "image/PcxLoader.h"
#include "core/Bitmap.h"

namespace {

int16_t s16At(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// The target sizes parts load pictures into, and two that are smaller than any picture.
struct TargetSize {
    int width, height;
};
constexpr TargetSize kTargets[] = {{512, 256}, {256, 256}, {64, 32}, {1, 1}};

}  // namespace

// Six leading bytes: the source width and height the caller asks for (signed 16-bit, so the
// refusals of absurd sizes are reached too), the target size (an index into kTargets) and
// the resample flag; then the PCX file.
int fuzzPcx(const uint8_t* data, size_t size) {
    constexpr size_t kArgs = 6;
    if (size < kArgs) return 0;
    const int sourceWidth = s16At(data), sourceHeight = s16At(data + 2);
    const TargetSize t = kTargets[data[4] % 4];
    const bool resample = data[5] & 1;
    Bitmap target(t.width, t.height);
    PcxLoader::decode(&target, data + kArgs, size - kArgs, sourceWidth, sourceHeight, resample, "fuzz.pcx");
    return 0;
}

// One leading byte picks the target size (an index into kTargets); then the JPEG file.
int fuzzJpeg(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const TargetSize t = kTargets[data[0] % 4];
    Bitmap target(t.width, t.height);
    JpegLoader::decode(&target, data + 1, size - 1, "fuzz.jpg");
    return 0;
}
