/*
 * Draws the part into A, then blends it over B by elapsed time.
 */
#include "runtime/IntroFade.h"

#include "runtime/DemoPart.h"
#include "runtime/FadeFactor.h"

void IntroFade::init(float startTime, float endTime, DemoPart*, DemoPart*, Bitmap* frame) {
    createBuffers(startTime, endTime, *frame);
}

void IntroFade::render(DemoPart* from, DemoPart*, float t, Bitmap* target) {
    from->render(a_.get(), t);
    // Halfway through, the factor is 127, about half A.
    target->crossFade(*a_, *b_, rampFactor(t, start, end));
}
