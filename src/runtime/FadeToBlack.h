#pragma once
#include "runtime/BufferedTransition.h"

// The outgoing part darkens to black; the incoming part is not drawn until it takes over.
class FadeToBlack : public BufferedTransition {
public:
    ~FadeToBlack() override;

    void init(float start, float end, DemoPart* from, DemoPart* to, Bitmap* frame) override;
    void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) override;
};
