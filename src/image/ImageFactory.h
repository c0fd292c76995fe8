#pragma once
#include "image/ImageLoader.h"

class Bitmap;

// Loads a picture into a Bitmap with the first loader that takes its name: loader 0 reads
// PCX, loader 1 JPEG, chosen by the last three letters of the path.
class VOR_ImageFactory {
public:
    static constexpr int kLoaderCount = 2;

    VOR_ImageFactory();
    ~VOR_ImageFactory();

    VOR_ImageFactory(const VOR_ImageFactory&) = delete;
    VOR_ImageFactory& operator=(const VOR_ImageFactory&) = delete;

    // Hands the arguments to the first loader whose canLoad(path) is true, after tracing which
    // one it is. A name no loader takes loads nothing and prints nothing.
    void loadInto(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample);

private:
    ImageLoader* loaders_[kLoaderCount];
    int loaderCount_ = kLoaderCount;
};
