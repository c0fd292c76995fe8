/*
 * Compresses an RGB picture into a JPEG held in memory. libjpeg's fatal-error callback must not
 * return, so it jumps back into the encoder, which cleans up and throws the saved message.
 */
#include "assets/formats/JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <jpeglib.h>
#include <string>

namespace assets {

namespace {

// manager must stay the first member: libjpeg hands back only a pointer to it, which trapError
// casts to the whole struct.
struct ErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void trapError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

}  // namespace

std::vector<uint8_t> encodeJpeg(const RgbImage& image, int quality) {
    jpeg_compress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error(std::string("libjpeg: ") + trap.message);
    }
    jpeg_create_compress(&info);
    // Given a null buffer and zero size, libjpeg allocates the output with malloc;
    // jpeg_destroy_compress does not release it, hence the std::free calls.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults subsample chroma, so these factors must be set after jpeg_set_defaults and
    // before compression starts.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Row 2 of a 100-pixel-wide picture starts at byte 600. jpeg_write_scanlines advances
        // next_scanline, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&image.rgb[size_t(info.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only after jpeg_finish_compress has flushed the output.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace assets
