/*
 * Owns the picture loaders and passes each request to the first one that accepts the path.
 */
#include "image/ImageFactory.h"

#include <cstdio>

#include "image/JpegLoader.h"
#include "image/PcxLoader.h"

VOR_ImageFactory::VOR_ImageFactory() {
    std::printf("VOR_ImageFactory constructor gets called \n ");
    // The order decides which loader wins when both could take a name.
    loaders_[0] = new PcxLoader();
    loaders_[1] = new JpegLoader();
}

VOR_ImageFactory::~VOR_ImageFactory() {
    // The loaders belong to this factory alone, which is why copying it is disabled.
    for (ImageLoader* loader : loaders_) delete loader;
}

void VOR_ImageFactory::loadInto(Bitmap* target, const char* path, int sourceWidth, int sourceHeight,
                                bool resample) {
    for (int i = 0; i < loaderCount_; ++i) {
        if (!loaders_[i]->canLoad(path)) continue;
        std::printf("trying to load %s with loader number %i. \n", path, i);
        loaders_[i]->load(target, path, sourceWidth, sourceHeight, resample);
        // The first match ends the search: whatever load achieved, later loaders are not asked.
        return;
    }
}
