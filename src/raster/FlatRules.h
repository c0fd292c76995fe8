#pragma once
#include <emmintrin.h>
#include <cstdint>
#include "core/PixelOps.h"
#include "raster/TriangleRaster.h"

// The pixel rules of drawFlat: one colour for the whole triangle, opaque or added. Only 1/z
// travels along the edges.
using FlatValues = Interpolants<Fixed, 0>;

struct FlatOpaque {
    uint32_t colour;
    void operator()(uint32_t& pixel, float& depth, float d, const FlatValues&) const {
        pixel = colour;
        depth = d;
    }
    // The short spans of small triangles, four cells in one register each: 1/z still steps one
    // pixel after the other in scalar adds, the depth test is the ordered compare of the loop,
    // and the lanes past count, or failing the test, write back what they read.
    void shortSpan(uint32_t* pixels, float* depth, int64_t count, float w, float dw, float bias) const {
        const float w1 = w + dw, w2 = w1 + dw, w3 = w2 + dw;
        const __m128 d = _mm_add_ps(_mm_setr_ps(w, w1, w2, w3), _mm_set1_ps(bias));
        const __m128 stored = _mm_loadu_ps(depth);
        const __m128i inSpan = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(count)), _mm_setr_epi32(0, 1, 2, 3));
        const __m128 pass = _mm_and_ps(_mm_cmpgt_ps(d, stored), _mm_castsi128_ps(inSpan));
        __m128i* p = reinterpret_cast<__m128i*>(pixels);
        const __m128i old = _mm_loadu_si128(p);
        const __m128i passing = _mm_castps_si128(pass);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(passing, _mm_set1_epi32(static_cast<int>(colour))),
                                         _mm_andnot_si128(passing, old)));
        _mm_storeu_ps(depth, _mm_or_ps(_mm_and_ps(pass, d), _mm_andnot_ps(pass, stored)));
    }
};

// Added light: tested against the depth buffer but never stored, so glows stack up.
struct FlatAdditive {
    uint32_t colour;
    void operator()(uint32_t& pixel, float&, float, const FlatValues&) const {
        pixel = pixelops::addSaturate(pixel, colour);
    }
};
