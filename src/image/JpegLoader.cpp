#include "image/JpegLoader.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/DataDamage.h"
#include "image/FileExtension.h"
#include "image/PictureLimits.h"
#include "core/Bitmap.h"
#include "core/DataPath.h"

namespace {

// A real progressive picture has about ten scans; every further scan is another pass over all
// of the picture's coefficients, so hundreds of them only burn time. The decoder stops at the
// first scan past this.
constexpr int kMaxScans = 100;

// The library's error manager with a way back: error_exit keeps the library's message and
// jumps to the reader instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr library;
    jpeg_progress_mgr progress;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

ErrorManager& managerOf(j_common_ptr cinfo) {
    // library is the first member, so the library's pointer is the manager's address.
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

[[noreturn]] void escapeWithMessage(j_common_ptr cinfo) {
    ErrorManager& manager = managerOf(cinfo);
    (*cinfo->err->format_message)(cinfo, manager.message);
    std::longjmp(manager.escape, 1);
}

// The show's pictures are its own: a warning (corrupt or truncated data, which the library
// would otherwise fill with grey) is as fatal for a picture as an error.
void warningsAreErrors(j_common_ptr cinfo, int level) {
    if (level < 0) escapeWithMessage(cinfo);
}

void limitScans(j_common_ptr cinfo) {
    const auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompressor->input_scan_number > kMaxScans) {
        ErrorManager& manager = managerOf(cinfo);
        std::snprintf(manager.message, sizeof manager.message, "more than %d scans in a progressive picture",
                      kMaxScans);
        std::longjmp(manager.escape, 1);
    }
}

}  // namespace

bool JpegLoader::canLoad(const char* path) { return hasExtension(path, "jpg"); }

int JpegLoader::load(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxPictureFileBytes)) {
        // The target keeps its content; the show does not play without its pictures, but it
        // ends once everything has loaded, so that every file missing is named.
        reportDamagedData(path, "cannot read the JPEG file: %s", error.c_str());
        return -1;
    }
    return decode(target, bytes.data(), bytes.size(), path);
}

int JpegLoader::decode(Bitmap* target, const unsigned char* data, std::size_t size, const char* name) {
    if (!target || !target->pixels) {
        reportDamagedData(name, "no target bitmap for the JPEG picture");
        return -1;
    }
    // Nothing between setjmp and longjmp may need a destructor, so all memory below comes
    // from the library's own pools and goes with jpeg_destroy_decompress.
    jpeg_decompress_struct cinfo;
    ErrorManager manager;
    cinfo.err = jpeg_std_error(&manager.library);
    manager.library.error_exit = escapeWithMessage;
    manager.library.emit_message = warningsAreErrors;
    manager.progress.progress_monitor = limitScans;
    if (setjmp(manager.escape)) {
        jpeg_destroy_decompress(&cinfo);
        reportDamagedData(name, "%s", manager.message);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &manager.progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Refused before the library allocates anything for the picture.
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPicturePixels) {
        std::snprintf(manager.message, sizeof manager.message, "picture of %u x %u is too large",
                      cinfo.image_width, cinfo.image_height);
        std::longjmp(manager.escape, 1);
    }
    // Grey-scale pictures come out as grey RGB, like every other picture.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        // Every colour space the library can turn into RGB gives three; anything else is refused
        // before a row is sized by it.
        std::snprintf(manager.message, sizeof manager.message, "%d output components instead of 3",
                      cinfo.output_components);
        std::longjmp(manager.escape, 1);
    }

    const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
    const std::size_t rowBytes = std::size_t(width) * 3;
    JSAMPARRAY picture = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT,
                                                    JDIMENSION(rowBytes), height);
    while (cinfo.output_scanline < height) {
        jpeg_read_scanlines(&cinfo, picture + cinfo.output_scanline, height - cinfo.output_scanline);
    }
    jpeg_finish_decompress(&cinfo);

    // Only a picture that decoded cleanly reaches the target. Rows follow each other from the
    // block's first word whatever the target's width; the block's end clips the picture.
    const std::size_t blockSize = std::size_t(target->width > 0 ? target->width : 0) *
                                  std::size_t(target->height > 0 ? target->height : 0);
    uint32_t* out = target->pixels;
    uint32_t* const outEnd = out + blockSize;
    for (JDIMENSION y = 0; y < height && out < outEnd; ++y) {
        const JSAMPLE* rgb = picture[y];
        for (JDIMENSION x = 0; x < width && out < outEnd; ++x, rgb += 3) {
            *out++ = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return 0;
}
