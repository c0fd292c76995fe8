/*
 * Each frame draws the outgoing part afresh into A, then blends it toward B by elapsed time; init
 * must have made both buffers before the first render.
 */
#include "runtime/FadeToBlack.h"

#include <cstdio>

#include "runtime/DemoPart.h"
#include "runtime/FadeFactor.h"

FadeToBlack::~FadeToBlack() {
    releaseBuffers();
    std::printf("deallocated fadeout \n");
}

void FadeToBlack::init(float startTime, float endTime, DemoPart*, DemoPart*, Bitmap* frame) {
    createBuffers(startTime, endTime, *frame);
}

void FadeToBlack::render(DemoPart* from, DemoPart*, float t, Bitmap* target) {
    from->render(a_.get(), t);
    // Black weighted by the factor: each byte becomes A * (255 - f) >> 8.
    target->crossFade(*b_, *a_, rampFactor(t, start, end));
}
