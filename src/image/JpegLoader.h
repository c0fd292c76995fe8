#pragma once
#include <cstddef>
#include "image/ImageLoader.h"

// JPEG through libjpeg's decompressor. Pictures come out as 0xFFRRGGBB (grey-scale files as
// grey), written row after row from the first word of the target's block whatever the
// target's width; what does not fit in the block is dropped.
class JpegLoader : public ImageLoader {
public:
    // Takes names ending in "jpg" in any letter case (not "jpeg").
    bool canLoad(const char* path) override;
    // Ignores the source size and resample. A file that cannot be read returns -1 with the
    // target unchanged and is reported as damaged data (core/DataDamage.h): the show does not
    // play once it has loaded.
    int load(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample) override;

    // Decodes a whole JPEG file held in memory; name is used only in messages. Returns 0, or
    // -1 with target unchanged after reporting the library's message as damaged data.
    static int decode(Bitmap* target, const unsigned char* data, std::size_t size, const char* name);
};
