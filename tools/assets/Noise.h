#pragma once
#include <cstdint>

// Deterministic noise of our own: every picture draws from a hash of (seed, lattice point), so
// the output never depends on a global random state, the clock or the run.
namespace assets {

// A 32-bit integer hash (multiply-xorshift), well mixed in every bit.
uint32_t hash32(uint32_t x);

// A small seeded generator for scattering things (stars, streaks, speckles).
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state_(hash32(seed ^ 0x9E3779B9u)) {}
    uint32_t next() {
        state_ = hash32(state_ + 0x6D2B79F5u);
        return state_;
    }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    uint32_t state_;
};

// Smooth value noise on a lattice that repeats every `period` cells in x and y (period 0: no
// repeat), values in [0, 1]. Integer periods let a 256-pixel picture tile seamlessly.
float valueNoise(float x, float y, uint32_t seed, int period);

// Sum of octaves of valueNoise, each twice the frequency and half the amplitude of the last,
// normalised to [0, 1]. With period > 0 every octave tiles on the same picture.
float fractalNoise(float x, float y, uint32_t seed, int octaves, int period);

}  // namespace assets
