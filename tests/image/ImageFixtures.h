#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Bitmap.h"

// Builders of small pictures for the loader tests: PCX and JPEG files made in memory, a
// guarded target bitmap and a scratch folder.

using Bytes = std::vector<unsigned char>;

// A picture as 0x00RRGGBB words, row-major.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Every pixel different, each channel varying: what a channel or row mix-up cannot survive.
Picture patternPicture(int width, int height);

// A 24-bit PCX: a header declaring bytesPerLine (0 = the width), then run-length code over the
// whole picture as one stream, so runs cross plane and row boundaries. Padding bytes at the
// end of each plane line hold padValue.
Bytes encodePcx(const Picture& picture, int bytesPerLine = 0, uint8_t padValue = 0);

struct JpegOptions {
    int quality = 100;
    bool grey = false;            // one component; the picture's green byte is the grey level
    bool rgbColourSpace = false;  // stored as RGB without the YCbCr transform: decodes exactly
    bool progressive = false;
    // A valid progressive grey picture in 704 scans: every coefficient band alone, refined
    // one bit at a time.
    bool everyScanPossible = false;
};
// A JPEG made by libjpeg's compressor.
Bytes encodeJpeg(const Picture& picture, const JpegOptions& options);

// A bitmap viewing the start of a larger block: the words after the view must never change.
struct GuardedTarget {
    static constexpr uint32_t kFill = 0xDEADBEEF;
    static constexpr int kGuardWords = 64;
    std::vector<uint32_t> memory;
    Bitmap bitmap;
    GuardedTarget(int width, int height);
    uint32_t at(int x, int y) const { return bitmap.pixels[std::size_t(y) * bitmap.width + x]; }
    bool untouched() const;  // every word, view and guard, still kFill
    bool guardIntact() const;
};

// The md5 of bytes, as 32 lower-case hex digits.
std::string md5Hex(const Bytes& bytes);

// A fresh folder under /tmp, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }
    // Writes bytes to path()/name and returns the full path.
    std::string write(const std::string& name, const Bytes& bytes) const;

private:
    std::string path_;
};
