#pragma once
#include "core/Bitmap.h"
#include "runtime/Effect.h"

// What a Rotozoomer is built from: the path of its 256 x 256 texture picture.
struct RotozoomerParameters {
    const char* texturePath;
};

// Fills the whole target with a rotated, scaled view of a 256 x 256 texture that wraps on both
// axes. Four screen corners sit on a circle of `radius` texels around the texture point
// (256, 256), at fixed directions turned by `angle`; the fill interpolates texture coordinates
// between them in 16.16 fixed point. Mode 1 adds the texture onto the target with per-byte
// saturation; any other mode overwrites it.
class Rotozoomer : public Effect {
public:
    // Loads the texture (no resampling) through the image factory.
    explicit Rotozoomer(const RotozoomerParameters* parameters);

    void render(Bitmap* target, float t, int mode) override;
    // "radius" (texels) and "angle" (radians), names without regard to letter case.
    void setParameter(const char* name, float* value) override;

    // Corner directions in texture space, top-left, top-right, bottom-left, bottom-right:
    // atan2 of (-80, -160), (-80, 160), (80, -160), (80, 160). The 160 x 320 span keeps texels
    // square on a 2:1 screen.
    static const float kCornerAngles[4];

    Bitmap texture;  // texel (column c, row r) is word r * 256 + c
    float radius = 100.0f;
    float angle = 0.0f;
};
