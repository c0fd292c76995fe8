#include "image/PcxLoader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/DataDamage.h"
#include "image/PictureLimits.h"
#include "core/Bitmap.h"
#include "core/ByteReader.h"
#include "core/DataPath.h"
#include "image/FileExtension.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
// Header fields, little-endian.
constexpr std::size_t kManufacturerOffset = 0;  // 10 in every PCX file
constexpr std::size_t kBitsOffset = 3;          // bits per pixel of a plane
constexpr std::size_t kWindowOffset = 4;        // u16 xmin, ymin, xmax, ymax
constexpr std::size_t kPlanesOffset = 65;
constexpr std::size_t kBytesPerLineOffset = 66;  // u16
// The longest run one code can hold (count in the low six bits).
constexpr std::size_t kMaxRun = 0x3F;

// Puts decoded bytes at the next place of the plane-separated work buffer. The file stores
// each row as three plane lines of lineLength bytes; bytes past the picture's width are the
// writer's padding and are counted but not kept.
class PlaneWriter {
public:
    PlaneWriter(uint8_t* work, int width, int height, int lineLength)
        : work_(work),
          width_(width),
          height_(height),
          lineLength_(lineLength),
          planeSize_(static_cast<std::size_t>(width) * height) {}

    bool done() const { return row_ == height_; }

    // Writes value count times, dropping whatever lies beyond the picture's last byte.
    void put(uint8_t value, std::size_t count) {
        for (; count > 0 && !done(); --count) {
            if (column_ < width_) {
                work_[plane_ * planeSize_ + static_cast<std::size_t>(row_) * width_ + column_] = value;
            }
            if (++column_ < lineLength_) continue;
            column_ = 0;
            if (++plane_ < 3) continue;
            plane_ = 0;
            ++row_;
        }
    }

private:
    uint8_t* work_;
    int width_, height_, lineLength_;
    std::size_t planeSize_;
    int column_ = 0, plane_ = 0, row_ = 0;
};

// A header field; the header is whole (kHeaderSize bytes) when this is called.
int u16At(const ByteReader& header, std::size_t at) {
    uint16_t value = 0;
    header.le16At(at, value);
    return value;
}
int u8At(const ByteReader& header, std::size_t at) {
    uint8_t value = 0;
    header.byteAt(at, value);
    return value;
}

// The picture is read as the caller describes it, but a header that tells another story is
// worth a line on standard error: a replaced picture of another size or depth shows as noise.
void warnAboutHeader(const ByteReader& header, int sw, int sh, const char* name) {
    if (u8At(header, kManufacturerOffset) != 10) return;  // not a header anyone filled in
    const int planes = u8At(header, kPlanesOffset), bits = u8At(header, kBitsOffset);
    if (planes != 3 || bits != 8) {
        reportDamagedData(name, "a PCX file of %d planes of %d bits, read as 24-bit", planes, bits);
    }
    const int width = u16At(header, kWindowOffset + 4) - u16At(header, kWindowOffset) + 1;
    const int height = u16At(header, kWindowOffset + 6) - u16At(header, kWindowOffset + 2) + 1;
    if (width != sw || height != sh) {
        reportDamagedData(name, "the PCX header says %d x %d, read as %d x %d", width, height, sw,
                     sh);
    }
}

// Packs the pixel at offset at (row * width + column) of the three planes as 0x00RRGGBB.
inline uint32_t packed(const uint8_t* work, std::size_t planeSize, std::size_t at) {
    return uint32_t(work[at]) << 16 | uint32_t(work[planeSize + at]) << 8 | work[2 * planeSize + at];
}

void copyToTarget(Bitmap& target, const uint8_t* work, int sw, int sh, bool resample) {
    const std::size_t planeSize = static_cast<std::size_t>(sw) * sh;
    const int tw = target.width, th = target.height;
    if (!resample) {
        // The overlap only: target pixels the picture does not cover keep their content.
        const int w = sw < tw ? sw : tw, h = sh < th ? sh : th;
        for (int y = 0; y < h; ++y) {
            uint32_t* out = target.pixels + static_cast<std::size_t>(y) * tw;
            const std::size_t rowStart = static_cast<std::size_t>(y) * sw;
            for (int x = 0; x < w; ++x) out[x] = packed(work, planeSize, rowStart + x);
        }
        return;
    }
    // Nearest neighbour, taking the top-left source pixel of each cell; the ratios are 32-bit
    // floats so that the chosen columns match the show's pictures exactly.
    const float columnStep = float(sw) / float(tw);
    const float rowStep = float(sh) / float(th);
    for (int y = 0; y < th; ++y) {
        int sy = int(float(y) * rowStep);
        if (sy > sh - 1) sy = sh - 1;  // rounding of the ratio must never reach past the last row
        uint32_t* out = target.pixels + static_cast<std::size_t>(y) * tw;
        const std::size_t rowStart = static_cast<std::size_t>(sy) * sw;
        for (int x = 0; x < tw; ++x) {
            int sx = int(float(x) * columnStep);
            if (sx > sw - 1) sx = sw - 1;
            out[x] = packed(work, planeSize, rowStart + sx);
        }
    }
}

}  // namespace

bool PcxLoader::canLoad(const char* path) { return hasExtension(path, "pcx"); }

int PcxLoader::load(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxPictureFileBytes)) {
        reportDamagedData(path, "cannot read the PCX file: %s", error.c_str());
        return -1;
    }
    return decode(target, bytes.data(), bytes.size(), sourceWidth, sourceHeight, resample, path);
}

Bitmap* PcxLoader::loadNew(const char* path, int width, int height, bool resample) {
    if (width <= 0 || height <= 0) return nullptr;
    Bitmap* bitmap = new Bitmap(width, height);
    // Black rather than stale memory if the file does not load.
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) bitmap->pixels[i] = 0;
    load(bitmap, path, width, height, resample);
    return bitmap;
}

int PcxLoader::decode(Bitmap* target, const unsigned char* data, std::size_t size, int sourceWidth,
                      int sourceHeight, bool resample, const char* name) {
    if (!target || !target->pixels || target->width < 0 || target->height < 0) {
        reportDamagedData(name, "no target bitmap for the PCX picture");
        return -1;
    }
    // A size beyond the cap is a caller's mistake, not a picture: refused before allocating.
    if (sourceWidth <= 0 || sourceHeight <= 0 ||
        static_cast<long long>(sourceWidth) * sourceHeight > kMaxPicturePixels) {
        reportDamagedData(name, "unusable PCX picture size %d x %d", sourceWidth, sourceHeight);
        return -1;
    }
    if (size < kHeaderSize) {
        reportDamagedData(name, "PCX file ends inside its header");
        return -1;
    }
    // Writers that pad odd widths declare the longer plane line here; an unpadded or
    // unreadable value means lines of exactly the caller's width.
    const ByteReader header(data, kHeaderSize);
    warnAboutHeader(header, sourceWidth, sourceHeight, name);
    const int bytesPerLine = u16At(header, kBytesPerLineOffset);
    const int lineLength = bytesPerLine > sourceWidth ? bytesPerLine : sourceWidth;

    const std::size_t needed = 3 * static_cast<std::size_t>(lineLength) * sourceHeight;
    ByteReader in(data + kHeaderSize, size - kHeaderSize);
    // No code yields more than kMaxRun bytes: data this short can only end early.
    if (in.remaining() * kMaxRun < needed) {
        reportDamagedData(name, "PCX file ends before the picture is complete");
        return -1;
    }

    std::vector<uint8_t> work(3 * static_cast<std::size_t>(sourceWidth) * sourceHeight);
    PlaneWriter writer(work.data(), sourceWidth, sourceHeight, lineLength);
    uint8_t code = 0, value = 0;
    while (!writer.done() && in.readByte(code)) {
        if ((code & 0xC0) != 0xC0) {
            writer.put(code, 1);
            continue;
        }
        if (!in.readByte(value)) break;  // a run code without its value byte
        writer.put(value, code & 0x3F);
    }
    if (!writer.done()) {
        reportDamagedData(name, "PCX file ends before the picture is complete");
        return -1;
    }
    copyToTarget(*target, work.data(), sourceWidth, sourceHeight, resample);
    return 0;
}
