#pragma once

class Bitmap;

// A small drawing object that parts compose: it draws straight into a target and takes named
// numeric parameters.
class Effect {
public:
    // Draws into target for time t; what mode selects is the effect's own business.
    virtual void render(Bitmap* target, float t, int mode) = 0;
    // Sets the parameter called name from *value; unknown names change nothing.
    virtual void setParameter(const char* name, float* value) = 0;
    virtual ~Effect() = default;
};
