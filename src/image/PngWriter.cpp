#include "image/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "core/OutputFile.h"

namespace {

// libpng reports failures through longjmp; the message is kept for the caller, and the
// system's reason when a write to the file failed.
struct PngFailure {
    std::string message;
    int writeError = 0;
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->message = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

struct PngOutput {
    std::FILE* file;
    PngFailure* failure;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, out->file) != length) {
        out->failure->writeError = errno ? errno : EIO;
        png_error(png, "cannot write it");
    }
}

void flushBytes(png_structp png) {
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (std::fflush(out->file) != 0) {
        out->failure->writeError = errno ? errno : EIO;
        png_error(png, "cannot write it");
    }
}

void onPngWarning(png_structp, png_const_charp) {}

bool fail(std::string* error, const char* path, const std::string& why) {
    if (error) *error = std::string(path ? path : "(no path)") + ": " + why;
    return false;
}

// Fills one RGB row of the picture from the caller's pixels.
using RowFiller = void (*)(const void* pixels, int y, int width, png_byte* row);

void wordRow(const void* pixels, int y, int width, png_byte* row) {
    const uint32_t* src = static_cast<const uint32_t*>(pixels) + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
        row[3 * size_t(x) + 0] = png_byte(src[x] >> 16);
        row[3 * size_t(x) + 1] = png_byte(src[x] >> 8);
        row[3 * size_t(x) + 2] = png_byte(src[x]);
    }
}

// Writes the rows; kept apart from writeImage so that no C++ object with a destructor lives in
// the frame that setjmp returns to twice.
bool writeRows(png_structp png, png_infop info, PngOutput* out, const void* pixels, RowFiller fill, int width,
               int height, std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, writeBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        fill(pixels, y, width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

bool writeImage(const char* path, const void* pixels, RowFiller fill, int width, int height,
                std::string* error) {
    // PNG allows 2^31 - 1 per side; anything near that is a caller's mistake, and the cap keeps
    // the row buffer and the pixel count far from overflow.
    constexpr int kMaxSide = 1 << 16;
    if (!path || !*path) return fail(error, path, "no file name given");
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail(error, path,
                    "cannot write a " + std::to_string(width) + " x " + std::to_string(height) + " image");

    // A truncated PNG must not pass for a picture, nor replace the one that was there.
    OutputFile output;
    std::string why;
    if (!output.open(path, why)) {
        if (error) *error = why;
        return false;
    }
    PngFailure failure;
    PngOutput out{output.stream(), &failure};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool started = info != nullptr;
    std::vector<png_byte> row(3 * size_t(width));
    bool written = started && writeRows(png, info, &out, pixels, fill, width, height, row);
    png_destroy_write_struct(&png, started ? &info : nullptr);

    if (!started || (!written && !failure.writeError)) {
        output.discard();
        return fail(error, path, started ? failure.message : "libpng could not start");
    }
    if (!output.commit(why, failure.writeError)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const char* path, const uint32_t* pixels, int width, int height, std::string* error) {
    return writeImage(path, pixels, wordRow, width, height, error);
}
