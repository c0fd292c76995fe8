#pragma once
#include <cstdint>
#include "raster/Blends.h"
#include "raster/Simd.h"
#include "raster/TexturedLanes.h"
#include "raster/Texel.h"
#include "raster/TriangleRaster.h"
#include "core/PixelOps.h"

// The pixel rules of the linear texture fillers (drawTextured, and the two-texture fillers),
// each with its four-pixel form (raster/Simd.h) and, where AVX2 runs, its eight-pixel form
// (raster/TexturedLanes.h), which draws the whole span, its last pixels as one masked group.
// Tests draw the same spans with a rule and with its per-pixel operator alone, and compare
// every bit.

using TexturedValues = Interpolants<Fixed, 2>;
using TwoTextureValues = Interpolants<Fixed, 4>;

struct TexturedRule {
    const uint32_t* texture;
    // Whether the quads take the eight-pixel form; looked up once per rule, not per span.
    bool wide = texturedlanes::wideActive();
    uint32_t texel(const TexturedValues& at) const { return texelAt(texture, at.a[0], at.a[1]); }
    __m128i texels(const __m128i (&lanes)[2]) const {
        using namespace texelquads;
        return fetch(texture, texelIndices(whole(lanes[0]), whole(lanes[1])));
    }
};

struct TexturedOpaque : TexturedRule {
    void operator()(uint32_t& pixel, float& depth, float d, const TexturedValues& at) const {
        pixel = texel(at);
        depth = d;
    }
    [[gnu::noinline]] int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                    TexturedValues& at, const TexturedValues& slope, float bias) const {
        if (wide) return texturedlanes::opaque(texture, pixels, depth, x, right, at, slope, bias);
        return texelquads::drawQuads(
            pixels, depth, x, right, at, slope, bias, true,
            [this](const __m128i(&l)[2]) { return texels(l); },
            [](__m128i, __m128i texels) { return texels; });
    }
};

// The blended forms test depth but never store it: what lies behind stays visible through them.
struct TexturedAdditive : TexturedRule {
    void operator()(uint32_t& pixel, float&, float, const TexturedValues& at) const {
        pixel = pixelops::addSaturate(pixel, texel(at));
    }
    [[gnu::noinline]] int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                    TexturedValues& at, const TexturedValues& slope, float bias) const {
        if (wide) return texturedlanes::additive(texture, pixels, depth, x, right, at, slope, bias);
        return texelquads::drawQuads(
            pixels, depth, x, right, at, slope, bias, false,
            [this](const __m128i(&l)[2]) { return texels(l); },
            [](__m128i old, __m128i texels) { return texelquads::addSaturate4(old, texels); });
    }
};

struct TexturedHalf : TexturedRule {
    void operator()(uint32_t& pixel, float&, float, const TexturedValues& at) const {
        pixel = averageHalves(pixel, texel(at));
    }
    [[gnu::noinline]] int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                    TexturedValues& at, const TexturedValues& slope, float bias) const {
        if (wide) return texturedlanes::half(texture, pixels, depth, x, right, at, slope, bias);
        return texelquads::drawQuads(
            pixels, depth, x, right, at, slope, bias, false,
            [this](const __m128i(&l)[2]) { return texels(l); },
            [](__m128i old, __m128i texels) { return texelquads::averageHalves4(old, texels); });
    }
};

// weight is how much of the old pixel stays (0..255); the texel gets the rest.
struct TexturedWeighted : TexturedRule {
    uint32_t weight;
    void operator()(uint32_t& pixel, float&, float, const TexturedValues& at) const {
        pixel = blendWeighted(pixel, texel(at), weight);
    }
    [[gnu::noinline]] int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                    TexturedValues& at, const TexturedValues& slope, float bias) const {
        if (wide) return texturedlanes::weighted(texture, weight, pixels, depth, x, right, at, slope, bias);
        // blendWeighted is the cross-fade's arithmetic with the old pixel weighted by m.
        const texelquads::CrossFadeWeights w = texelquads::crossFadeWeights(weight);
        return texelquads::drawQuads(
            pixels, depth, x, right, at, slope, bias, false,
            [this](const __m128i(&l)[2]) { return texels(l); },
            [w](__m128i old, __m128i texels) { return texelquads::crossFade4(old, texels, w); });
    }
};

// Bump-mapped reflection: the gradient map (first texture) at (u, v) pushes the lookup into the
// environment image (second texture) at (s, t) by five times its two signed gradients.
struct BumpEnvironment {
    const uint32_t* gradients;
    const uint32_t* environment;
    bool wide = texturedlanes::wideActive();
    void operator()(uint32_t& pixel, float& depth, float d, const TwoTextureValues& at) const {
        const uint32_t g = texelAt(gradients, at.a[0], at.a[1]);
        // The gradient bytes are taken as 0..255; only the low 8 bits of the sums count, which
        // is the same as adding five times the signed gradients modulo 256.
        const int64_t column = fixedToInt(at.a[2]) + 5 * ((g >> 16) & 255u);
        const int64_t row = fixedToInt(at.a[3]) + 5 * (g & 255u);
        pixel = environment[texelIndex(column, row)];
        depth = d;
    }
    [[gnu::noinline]] int64_t quads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                    TwoTextureValues& at, const TwoTextureValues& slope, float bias) const {
        if (wide) return texturedlanes::bumpEnvironment(gradients, environment, pixels, depth, x, right, at, slope, bias);
        using namespace texelquads;
        return drawQuads(
            pixels, depth, x, right, at, slope, bias, true,
            [&](const __m128i(&l)[4]) {
                const __m128i g = fetch(gradients, texelIndices(whole(l[0]), whole(l[1])));
                return fetch(environment, bumpedIndices(whole(l[2]), whole(l[3]), g));
            },
            [](__m128i, __m128i texels) { return texels; });
    }
};

struct TwoTexturesAdded {
    const uint32_t* first;
    const uint32_t* second;
    void operator()(uint32_t& pixel, float& depth, float d, const TwoTextureValues& at) const {
        pixel = pixelops::addSaturate(texelAt(first, at.a[0], at.a[1]), texelAt(second, at.a[2], at.a[3]));
        depth = d;
    }
};
