#pragma once

class Bitmap;
class DemoPart;

// Draws the screen while one part gives way to the next (and the intro fade).
class Transition {
public:
    virtual ~Transition() = default;

    virtual void init(float start, float end, DemoPart* from, DemoPart* to, Bitmap* frame) {}
    virtual void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) {}

    float start = 0.0f;
    float end = 0.0f;
    float duration = 1.0f;
};
