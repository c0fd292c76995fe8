// The web build's JPEG loader: the same JpegLoader the show's image factory makes, but the
// pixels come from the pictures the browser decoded before the show started (DecodedPictures)
// instead of from libjpeg.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Bitmap.h"
#include "core/FatalError.h"
#include "image/FileExtension.h"
#include "image/JpegLoader.h"
#include "platform/web/DecodedPictures.h"

bool JpegLoader::canLoad(const char* path) { return hasExtension(path, "jpg"); }

int JpegLoader::load(Bitmap* target, const char* path, int, int, bool) {
    const DecodedPictures::Picture* picture = DecodedPictures::instance().find(path);
    if (!picture) {
        // The page decodes every JPEG of the data tree: a name it did not see is not there.
        const std::string message = std::string("cannot open the JPEG file ") + path;
        std::fprintf(stderr, "%s\n", message.c_str());
        throw FatalError(message);
    }
    if (picture->pixels.empty()) {
        std::fprintf(stderr, "%s: the browser could not decode the picture\n", path);
        return -1;
    }
    if (!target || !target->pixels) {
        std::fprintf(stderr, "%s: no target bitmap for the JPEG picture\n", path);
        return -1;
    }
    // Rows follow each other from the block's first word whatever the target's width; the
    // block's end clips the picture.
    std::size_t block = std::size_t(std::max(target->width, 0)) * std::size_t(std::max(target->height, 0));
    std::copy_n(picture->pixels.data(), std::min(block, picture->pixels.size()), target->pixels);
    return 0;
}
