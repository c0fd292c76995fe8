/*
 * Manages the picture behind a texture map: loading frees the one held before, and destruction
 * frees the last.
 */
#include "lightwave/PolygonTexture.h"

#include <cstdio>
#include <cstring>

#include "image/ImageFactory.h"
#include "core/Bitmap.h"

PolygonTexture::~PolygonTexture() {
    std::printf("deallocating polygon texture \n");
    if (image) {
        std::printf("now i should delete an image \n");
        delete image;
        image = nullptr;
    } else {
        std::printf("ey - image already null ? \n");
    }
    std::printf("done dealocating polygon texture \n");
}

void PolygonTexture::loadImage(const char* file, int32_t w, int32_t h) {
    // Deleting null does nothing, so a first load takes the same path as a reload.
    delete image;
    image = new Bitmap(w, h);
    // Widening to size_t first keeps the product out of 32-bit arithmetic; 256 x 256 clears 262144
    // bytes.
    std::memset(image->pixels, 0, size_t(w) * size_t(h) * sizeof(uint32_t));
    VOR_ImageFactory factory;
    factory.loadInto(image, file, w, h, true);
}

Bitmap* PolygonTexture::getImage() const {
    if (!image) std::printf("GAAAAAAH !!!! image is NULL !!!!!! \n");
    return image;
}
