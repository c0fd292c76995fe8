/*
 * Converts RGB frames to planar 4:2:0 and appends them to a YUV4MPEG2 stream. The constructor
 * opens the output, puts the frame marker at the front of a reusable buffer and writes the stream
 * header; write fills the rest of the buffer and sends it whole; finish commits the file. A null
 * file_ means closed: write and finish then return at once.
 */
#include "Y4mWriter.h"

#include <cerrno>
#include <cstring>

#include "core/FatalError.h"

namespace {

constexpr char kFrameMarker[] = "FRAME\n";
// Leaves out the string's terminating zero, which must not reach the stream.
constexpr size_t kMarkerBytes = sizeof kFrameMarker - 1;

// The BT.601 matrix scaled by 256 and rounded, for 8-bit studio range (Y 16..235, C 16..240).
inline uint8_t lumaOf(int r, int g, int b) { return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// The weights sum to 0, so any grey gives 128; pure blue gives 112 + 128 = 240 and pure yellow
// -112 + 128 = 16.
inline uint8_t cbOf(int r, int g, int b) { return uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128); }
inline uint8_t crOf(int r, int g, int b) { return uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

}  // namespace

void rgbToYuv420(const uint32_t* pixels, int width, int height, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        uint32_t p = pixels[i];
        y[i] = lumaOf(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    }
    int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (int by = 0; by < ch; ++by) {
        // On the last row of an odd height y1 repeats y0, so the read stays inside the picture and
        // the sum still has four terms.
        int y0 = 2 * by, y1 = y0 + 1 < height ? y0 + 1 : y0;
        const uint32_t* row0 = pixels + size_t(y0) * size_t(width);
        const uint32_t* row1 = pixels + size_t(y1) * size_t(width);
        for (int bx = 0; bx < cw; ++bx) {
            int x0 = 2 * bx, x1 = x0 + 1 < width ? x0 + 1 : x0;
            uint32_t q[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
            int r = 0, g = 0, b = 0;
            for (uint32_t p : q) {
                r += int(p >> 16 & 0xFF);
                g += int(p >> 8 & 0xFF);
                b += int(p & 0xFF);
            }
            // Rounded average of the four.
            r = (r + 2) >> 2;
            g = (g + 2) >> 2;
            b = (b + 2) >> 2;
            cb[size_t(by) * size_t(cw) + size_t(bx)] = cbOf(r, g, b);
            cr[size_t(by) * size_t(cw) + size_t(bx)] = crOf(r, g, b);
        }
    }
}

Y4mWriter::Y4mWriter(const std::string& path, int width, int height, int fps)
    : path_(path), file_(nullptr), width_(width), height_(height) {
    // Written beside the target and put in place by finish: a capture that fails half-way
    // leaves whatever was at the path before.
    std::string error;
    if (!output_.open(path, error)) throw FatalError(error);
    file_ = output_.stream();
    size_t luma = size_t(width) * size_t(height);
    size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    // For 512 x 384 this is 6 + 196608 + 2 * 49152 = 294918 bytes.
    planes_.resize(kMarkerBytes + luma + 2 * chroma);
    std::memcpy(planes_.data(), kFrameMarker, kMarkerBytes);
    if (std::fprintf(file_, "YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C420jpeg\n", width, height, fps) < 0)
        fail("cannot write to it");
}

Y4mWriter::~Y4mWriter() = default;  // an unfinished file is discarded

void Y4mWriter::fail(const char* what) {
    // Built before discard, which could change errno.
    std::string message = path_ + ": " + what + ": " + std::strerror(errno);
    output_.discard();
    file_ = nullptr;
    throw FatalError(message);
}

void Y4mWriter::write(const uint32_t* pixels) {
    if (!file_) return;
    size_t luma = size_t(width_) * size_t(height_);
    size_t chroma = size_t((width_ + 1) / 2) * size_t((height_ + 1) / 2);
    uint8_t* y = planes_.data() + kMarkerBytes;
    rgbToYuv420(pixels, width_, height_, y, y + luma, y + luma + chroma);
    if (std::fwrite(planes_.data(), 1, planes_.size(), file_) != planes_.size()) fail("cannot write to it");
}

void Y4mWriter::finish() {
    if (!file_) return;
    // Cleared before the commit, so a second finish does nothing even if this one throws.
    file_ = nullptr;
    std::string error;
    if (!output_.commit(error)) throw FatalError(error);
}
