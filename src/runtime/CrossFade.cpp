#include "runtime/CrossFade.h"

#include "runtime/DemoPart.h"
#include "runtime/FadeFactor.h"

void CrossFade::init(float startTime, float endTime, DemoPart*, DemoPart* to, Bitmap* frame) {
    createBuffers(startTime, endTime, *frame);
    // One frame of the incoming part before the show starts, so whatever the part builds on
    // its first render is ready when the fade begins.
    to->render(b_.get(), endTime);
}

void CrossFade::render(DemoPart* from, DemoPart* to, float t, Bitmap* target) {
    from->render(a_.get(), t);
    to->render(b_.get(), t);
    target->crossFade(*b_, *a_, rampFactor(t, start, end));
}
