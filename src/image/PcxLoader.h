#pragma once
#include <cstddef>
#include "image/ImageLoader.h"

// 24-bit run-length-encoded PCX: a 128-byte header, then for each row three plane lines (red,
// green, blue). Pictures come out as 0x00RRGGBB. The caller supplies the picture's size; the
// header is read only for its bytes per plane line, so that writers that pad odd widths to an
// even line length read correctly.
class PcxLoader : public ImageLoader {
public:
    // Takes names ending in "pcx" in any letter case.
    bool canLoad(const char* path) override;
    int load(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample) override;
    Bitmap* loadNew(const char* path, int width, int height, bool resample) override;

    // Decodes a whole PCX file held in memory; name is used only in messages. Returns 0, or -1
    // with target unchanged when the data ends early or the sizes are unusable.
    static int decode(Bitmap* target, const unsigned char* data, std::size_t size, int sourceWidth,
                      int sourceHeight, bool resample, const char* name);
};
