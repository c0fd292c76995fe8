/*
 * Writes frame and note lines to a stdio file the log owns until its destructor closes it.
 * fromEnvironment returns null both when no path is set and when the file cannot be opened, so
 * callers test the pointer before logging.
 */
#include "app/FrameLog.h"

#include <cstdint>
#include <cstdlib>

#include "core/Bitmap.h"

std::unique_ptr<FrameLog> FrameLog::fromEnvironment() {
    const char* path = std::getenv("VELLATROX_FRAME_LOG");
    if (!path || !*path) return nullptr;
    std::FILE* f = std::fopen(path, "w");
    if (!f) return nullptr;
    return std::make_unique<FrameLog>(f);
}

FrameLog::~FrameLog() { std::fclose(file_); }

double FrameLog::meanLuma(const Bitmap& picture) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return 0.0;
    const size_t n = size_t(picture.width) * size_t(picture.height);
    // A white pixel adds 255000, so 32 bits would overflow after about 16800 of them, far fewer
    // than a 512 x 256 frame holds.
    uint64_t sum = 0;  // in thousandths: 299 R + 587 G + 114 B
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = picture.pixels[i];
        sum += 299u * ((p >> 16) & 0xFF) + 587u * ((p >> 8) & 0xFF) + 114u * (p & 0xFF);
    }
    return double(sum) / 1000.0 / double(n);
}

void FrameLog::frame(double seconds, int part, bool transition, int order, int row, const Bitmap& picture) {
    std::fprintf(file_, "frame %.4f %d %d %d %d %.2f\n", seconds, part, transition ? 1 : 0, order, row,
                 meanLuma(picture));
    std::fflush(file_);
}

void FrameLog::note(const std::string& text) {
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
}
