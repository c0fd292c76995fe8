/*
 * Packs a bitmap's 32-bit pixels into RGB rows and passes them one by one to libpng; after the
 * file opens, success and failure share one cleanup path.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "runtime/Bitmap.h"

bool writePng(const Bitmap& picture, const char* path, std::string& error) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        error = std::string("cannot write ") + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so a jump out of libpng skips no destructor.
    std::vector<png_byte> row(size_t(picture.width) * 3);
    bool ok = png && info;
    // The direct call yields 0 and goes on to write; a libpng error jumps back here with a nonzero
    // value.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;  // libpng reports its failures here
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.height; ++y) {
            const uint32_t* src = picture.pixels + size_t(y) * size_t(picture.width);
            for (int x = 0; x < picture.width; ++x) {
                // The casts keep the low eight bits: 0x00FF8040 becomes FF, 80, 40, and the top
                // byte is dropped.
                row[3 * size_t(x)] = png_byte(src[x] >> 16);
                row[3 * size_t(x) + 1] = png_byte(src[x] >> 8);
                row[3 * size_t(x) + 2] = png_byte(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (!ok) error = std::string("libpng could not write ") + path;
    return ok;
}
