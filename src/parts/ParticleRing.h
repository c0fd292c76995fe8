#pragma once
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/MathConstants.h"
#include "engine/Sprite.h"
#include "runtime/Effect.h"

class Bitmap;
class NewRenderDriver;

// How a particle ring tunnel is laid out; copied whole by the ring.
struct ParticleRingParameters {
    Bitmap* frame = nullptr;      // the ring's own render driver is sized after it
    float depthSpan = 0.0f;       // rings are placed for k from 1 up to depthSpan + 1 ...
    int32_t ringCount = 0;        // ... in steps of depthSpan / ringCount
    int32_t spritesPerRing = 0;   // flares around one ring
    const char* image = nullptr;  // the 64 x 64 flare picture, read once at construction
    float radiusBase = 0.0f;      // radius of the path the ring centres follow, at depth 0
    float swirlByDepth = 0.0f;    // how far the centre's angle turns per unit of depth
    float swirlByTime = 0.0f;     // how fast it turns with time
    float depthSpeed = 0.0f;      // how fast the rings travel away from the eye
    float spin = 0.0f;            // how fast each ring turns about its centre
};

// A tunnel of glowing rings of flare sprites that swirl and recede. The rings sit at depths
// 0.0001 r^3 for r stepping through the span, so they crowd near the eye and spread out far
// away; as time runs each ring slides back into the place of the next one, and the centre of
// every ring wanders on a path that twists with depth.
//
// The sprites are placed straight in camera space (there is no camera) and drawn with a bias
// no depth value reaches, so the ring never hides behind anything.
class ParticleRing : public Effect {
public:
    // Beats any 1/z + frameCounter a depth buffer can hold: the flares always pass the test.
    static constexpr int32_t kAlwaysInFront = 2000000000;

    explicit ParticleRing(const ParticleRingParameters& parameters);
    // Releases the flare, then the ring's driver, each with its trace line.
    ~ParticleRing() override;

    ParticleRing(const ParticleRing&) = delete;
    ParticleRing& operator=(const ParticleRing&) = delete;

    // Draws every ring for time T onto target; mode is not used.
    void render(Bitmap* target, float T, int mode) override;
    void setParameter(const char* name, float* value) override {}

    // Calls draw(sprite) for every flare at time T, ring by ring from the eye outwards, with
    // one Sprite record per ring whose position is rewritten for each flare.
    template <class Draw>
    void forEachSprite(float T, Draw draw) const;

    const ParticleRingParameters& parameters() const { return p_; }
    Bitmap* flare() const { return flare_.get(); }

private:
    ParticleRingParameters p_;
    std::unique_ptr<Bitmap> flare_;
    std::unique_ptr<NewRenderDriver> driver_;
};

template <class Draw>
void ParticleRing::forEachSprite(float T, Draw draw) const {
    // Both loops count in single precision by adding their step. A step too small to move the
    // count at its far end would never finish, so such a record draws nothing.
    const float step = p_.depthSpan / float(p_.ringCount);
    const float farthest = p_.depthSpan + 1.0f;
    if (!(step > 0.0f) || !(farthest + step > farthest)) return;
    // 24 steps sum to just under 2 pi: a ring of 24 draws a 25th flare almost on its first.
    const float turn = float(kTwoPi / p_.spritesPerRing);
    if (!(turn > 0.0f) || !(float(kTwoPi) + turn > float(kTwoPi))) return;
    const float slide = std::fmod(p_.depthSpeed * T, step);

    // A flare's angle about its ring's centre depends on the time and its place in the ring
    // alone, so every ring has the same angles: their cosines and sines are taken once per
    // frame (a ring of more flares than the table holds takes its own).
    constexpr int32_t kSharedAngles = 64;
    double cosPhi[kSharedAngles], sinPhi[kSharedAngles];
    int32_t angles = 0;
    for (float theta = 0.0f; theta < kTwoPi && angles <= kSharedAngles; theta += turn, ++angles) {
        if (angles == kSharedAngles) continue;
        const double phi = p_.spin * T + theta;
        cosPhi[angles] = std::cos(phi);
        sinPhi[angles] = std::sin(phi);
    }
    const bool shared = angles <= kSharedAngles;

    for (float k = 1.0f; k < farthest; k += step) {
        const float r = slide + k;
        const double d = 0.0001 * r * r * r;
        const double a = p_.swirlByTime * T + p_.swirlByDepth * d;
        const double R = p_.radiusBase + 0.01 * d;
        const double cx = R * std::cos(a);
        const double cy = R * std::sin(a / 2.0);
        const double s = 0.1 * std::pow(d, 0.7) + 2.0;

        Sprite sprite(flare_.get(), s, s);
        if (shared) {
            for (int32_t j = 0; j < angles; ++j) {
                sprite.position.set(20.0 * cosPhi[j] + cx, 20.0 * sinPhi[j] + cy, d);
                draw(sprite);
            }
            continue;
        }
        for (float theta = 0.0f; theta < kTwoPi; theta += turn) {
            const double phi = p_.spin * T + theta;
            sprite.position.set(20.0 * std::cos(phi) + cx, 20.0 * std::sin(phi) + cy, d);
            draw(sprite);
        }
    }
}
