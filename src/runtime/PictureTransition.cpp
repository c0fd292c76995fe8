#include "runtime/PictureTransition.h"

#include <cstdio>

#include "image/ImageFactory.h"
#include "runtime/DemoPart.h"
#include "runtime/FadeFactor.h"

PictureTransition::PictureTransition(const char* picturePath, int pictureWidth, int pictureHeight)
    : path_(picturePath ? picturePath : ""), pictureWidth_(pictureWidth), pictureHeight_(pictureHeight) {}

PictureTransition::~PictureTransition() {
    releaseBuffers();
    std::printf("deallocated pictrans \n");
}

void PictureTransition::init(float startTime, float endTime, DemoPart*, DemoPart*, Bitmap* frame) {
    createBuffers(startTime, endTime, *frame);
    // Black first: a picture that fails to load leaves a fade through black, not through
    // whatever the allocator handed out.
    VOR_ImageFactory factory;
    factory.loadInto(b_.get(), path_.c_str(), pictureWidth_, pictureHeight_, true);
}

void PictureTransition::render(DemoPart* from, DemoPart* to, float t, Bitmap* target) {
    float p = end == start ? 0.0f : (t - start) / (end - start);
    if (p <= 0.25f) {
        from->render(a_.get(), t);
        target->crossFade(*b_, *a_, truncateFactor(p * 1023));
    } else if (p <= 0.75f) {
        b_->copyTo(*target);
    } else {
        // 1010, not 1020: the last quarter starts at 252, a faint step toward the incoming
        // part right after the picture's middle half.
        to->render(a_.get(), t);
        target->crossFade(*b_, *a_, truncateFactor((1 - p) * 1010));
    }
}
