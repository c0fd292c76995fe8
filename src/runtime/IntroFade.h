#pragma once
#include "runtime/BufferedTransition.h"

// Brings the first part in from black over the first seconds of the show: A holds the part,
// B stays black, and the factor rises from 0 to 253.
class IntroFade : public BufferedTransition {
public:
    void init(float start, float end, DemoPart* from, DemoPart* to, Bitmap* frame) override;
    void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) override;
};
