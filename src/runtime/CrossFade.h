#pragma once
#include "runtime/BufferedTransition.h"

// The outgoing part gives way to the incoming one; both draw every frame.
class CrossFade : public BufferedTransition {
public:
    void init(float start, float end, DemoPart* from, DemoPart* to, Bitmap* frame) override;
    void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) override;
};
