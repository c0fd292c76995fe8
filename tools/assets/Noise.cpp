/*
 * Builds smooth, repeatable noise from an integer hash. Lattice corners hash to fixed values, four
 * corners blend into one sample, and octaves of samples are summed and normalised. No state is
 * kept between calls, so equal arguments give equal results.
 */
#include "assets/Noise.h"

#include <cmath>

namespace assets {

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

static float lattice(int x, int y, uint32_t seed, int period) {
    if (period > 0) {
        // A C++ remainder keeps the sign of x, so negatives are lifted: with period 4, x = -1
        // gives -1, then 3.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    const uint32_t h = hash32(uint32_t(x) * 0x8DA6B343u ^ hash32(uint32_t(y) * 0xD8163841u ^ seed));
    return float(h >> 8) * (1.0f / 16777215.0f);
}

float valueNoise(float x, float y, uint32_t seed, int period) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = lattice(ix, iy, seed, period), b = lattice(ix + 1, iy, seed, period);
    const float c = lattice(ix, iy + 1, seed, period), d = lattice(ix + 1, iy + 1, seed, period);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, seed + uint32_t(o) * 101u, period) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so a tile of 4 cells becomes 8 cells over the
        // same picture.
        period *= 2;
    }
    return sum / total;
}

}  // namespace assets
