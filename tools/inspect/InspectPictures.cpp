/*
 * Reports a picture's size and an MD5 of its decoded colours, and writes a PNG when asked. The
 * size is read from the header here first, because the bitmap must exist at its full size before
 * either decoder fills it. The first step that fails ends the inspection with its reason.
 */
#include <cstring>
#include <memory>
#include <strings.h>

#include "Inspect.h"
#include "Md5.h"
#include "image/PictureLimits.h"
#include "image/JpegLoader.h"
#include "image/PcxLoader.h"
#include "image/PngWriter.h"
#include "core/Bitmap.h"

namespace {

uint16_t little16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint16_t big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The size a JPEG declares in its first start-of-frame segment, walking the segments before it.
bool jpegSize(const std::vector<uint8_t>& b, int& width, int& height) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        size_t length = big16(&b[at + 2]);
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions).
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes cover the length itself, one byte of precision, then height and width at
            // two bytes each, height first.
            if (length < 7 || at + 9 > b.size()) return false;
            height = big16(&b[at + 5]);
            width = big16(&b[at + 7]);
            return true;
        }
        if (length < 2) return false;
        // The length counts its own two bytes but not the marker's two: a segment at 2 with length
        // 16 puts the next one at 20.
        at += 2 + length;
    }
    return false;
}

// The picture as R, G, B bytes row by row.
std::string rgbDigest(const Bitmap& picture) {
    Md5 md5;
    std::vector<uint8_t> row(size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        const uint32_t* p = picture.pixels + size_t(y) * size_t(picture.width);
        for (int x = 0; x < picture.width; ++x) {
            // Pixel 0x00102030 gives the bytes 10 20 30, whatever the machine's byte order; the
            // top byte stays out of the digest.
            row[3 * size_t(x)] = uint8_t(p[x] >> 16);
            row[3 * size_t(x) + 1] = uint8_t(p[x] >> 8);
            row[3 * size_t(x) + 2] = uint8_t(p[x]);
        }
        md5.add(row.data(), row.size());
    }
    return md5.hex();
}

}  // namespace

bool inspectPicture(const char* path, const std::vector<uint8_t>& bytes, const char* pngOut, Report& report) {
    const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    int width = 0, height = 0;
    if (jpeg) {
        if (!jpegSize(bytes, width, height)) return report.fail("JPEG without a readable frame header");
    } else {
        if (bytes.size() < 128) return report.fail("PCX header cut short");
        if (bytes[3] != 8 || bytes[65] != 3) return report.fail("not a 24-bit PCX (3 planes of 8 bits)");
        // The window's corners are inclusive, so 0 to 319 is 320 wide. Reversed corners give zero
        // or less, which the size check below refuses.
        width = little16(&bytes[8]) - little16(&bytes[4]) + 1;
        height = little16(&bytes[10]) - little16(&bytes[6]) + 1;
    }
    // The show's own cap, so that the inspector accepts exactly the pictures the show reads.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPicturePixels)
        return report.fail("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is not usable");

    auto picture = std::make_unique<Bitmap>(width, height);
    // Gives any pixel a decoder leaves unwritten a fixed value, so the digest stays repeatable.
    std::memset(picture->pixels, 0, size_t(width) * size_t(height) * 4);
    int status = jpeg ? JpegLoader::decode(picture.get(), bytes.data(), bytes.size(), path)
                      : PcxLoader::decode(picture.get(), bytes.data(), bytes.size(), width, height, false,
                                          path);
    if (status != 0) return report.fail("the picture does not decode");
    report.line("format", jpeg ? "jpeg" : "pcx");
    report.line("width", width);
    report.line("height", height);
    report.line("rgb_md5", rgbDigest(*picture));
    std::string error;
    // The report already holds its lines here, but a false return makes the caller print only the
    // error.
    if (pngOut && !writePng(pngOut, picture->pixels, picture->width, picture->height, &error))
        return report.fail(error);
    return true;
}
