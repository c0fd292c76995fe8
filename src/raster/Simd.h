#pragma once
#include <emmintrin.h>
#include <cstdint>
#include "core/PixelOps.h"
#include "raster/TriangleRaster.h"

// The raster's SSE2 code, in one place: the textured spans four pixels at a time, their pixel
// combiners, and the flat-shading cosines of the mesh renderer two triangles at a time. The
// frame words' own packed arithmetic lives in core/PixelOps.h.
//
// The textured spans four pixels at a time in SSE2 (the x86-64 baseline). A span loop spends its
// time on the few integer steps, the texel index and the depth select of every pixel; four lanes
// do them in one instruction each, and the texel loads and the depth and pixel selects come out
// of the span's branch on the depth test. Every lane computes what the plain loop computes for
// its pixel, in the same operations:
//  - 1/z is still stepped one pixel after the other in scalar adds (a float sum rounds at every
//    step, so the value of pixel k has no shortcut), and d = 1/z + bias is one add per lane;
//  - the 16.16 attributes step in 32-bit lanes, which wrap: a texel takes only bits 16-23 of a
//    coordinate, and those bits of the wrapped sum are those of the wide one;
//  - the depth test is the ordered d > stored compare (false for NaN and for equal values), and
//    a pixel or depth cell that fails it is written back with its own bits.
// The caller's plain loop draws what remains after the whole quads.
namespace texelquads {

// The texel index of each lane (raster/Texel.h): row byte above column byte.
inline __m128i texelIndices(__m128i column, __m128i row) {
    return _mm_or_si128(_mm_slli_epi32(_mm_and_si128(row, _mm_set1_epi32(0xFF)), 8),
                        _mm_and_si128(column, _mm_set1_epi32(0xFF)));
}

// The whole texel of each lane's 16.16 coordinate, as far as its low bits go.
inline __m128i whole(__m128i fixed) { return _mm_srli_epi32(fixed, 16); }

inline __m128i fetch(const uint32_t* texture, __m128i index) {
    return _mm_setr_epi32(static_cast<int>(texture[_mm_extract_epi16(index, 0)]),
                          static_cast<int>(texture[_mm_extract_epi16(index, 2)]),
                          static_cast<int>(texture[_mm_extract_epi16(index, 4)]),
                          static_cast<int>(texture[_mm_extract_epi16(index, 6)]));
}

inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Draws the whole quads of columns x .. right - 1 and returns the first column it left; at
// moves on past them. texels(lanes) gives the four texels of the lanes' attributes (low 32 bits
// of each 16.16 value), combine(old, texels) the new pixels; storesDepth says whether a passing
// pixel also stores its depth value.
template <int N, class Texels, class Combine>
[[gnu::always_inline]] inline int64_t drawQuads(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                                Interpolants<Fixed, N>& at,
                                                const Interpolants<Fixed, N>& slope, float bias,
                                                bool storesDepth, Texels texels, Combine combine) {
    const int64_t quads = (right - x) >> 2;
    if (quads == 0) return x;
    __m128i lanes[N];
    __m128i steps[N];
    for (int i = 0; i < N; ++i) {
        const uint32_t a = static_cast<uint32_t>(at.a[i]);
        const uint32_t s = static_cast<uint32_t>(slope.a[i]);
        lanes[i] = _mm_setr_epi32(static_cast<int>(a), static_cast<int>(a + s), static_cast<int>(a + 2 * s),
                                  static_cast<int>(a + 3 * s));
        steps[i] = _mm_set1_epi32(static_cast<int>(4 * s));
    }
    const __m128 biases = _mm_set1_ps(bias);
    const float dw = slope.w;
    float w = at.w;
    for (int64_t q = 0; q < quads; ++q, x += 4) {
        const float w1 = w + dw;
        const float w2 = w1 + dw;
        const float w3 = w2 + dw;
        const __m128 d = _mm_add_ps(_mm_setr_ps(w, w1, w2, w3), biases);
        w = w3 + dw;
        const __m128 stored = _mm_loadu_ps(depth + x);
        const __m128 pass = _mm_cmpgt_ps(d, stored);
        const __m128i mask = _mm_castps_si128(pass);
        __m128i* target = reinterpret_cast<__m128i*>(pixels + x);
        const __m128i old = _mm_loadu_si128(target);
        _mm_storeu_si128(target, select(mask, combine(old, texels(lanes)), old));
        if (storesDepth)
            _mm_storeu_ps(depth + x, _mm_or_ps(_mm_and_ps(pass, d), _mm_andnot_ps(pass, stored)));
        for (int i = 0; i < N; ++i) lanes[i] = _mm_add_epi32(lanes[i], steps[i]);
    }
    // The integer attributes step exactly, so quads * 4 steps at once land where they would.
    at.w = w;
    for (int i = 0; i < N; ++i) at.a[i] += slope.a[i] * (4 * quads);
    return x;
}

// The four-pixel forms of the span rules' blends (raster/Blends.h, core/PixelOps.h).
inline __m128i addSaturate4(__m128i old, __m128i texels) { return _mm_adds_epu8(old, texels); }

// averageHalves on four pixels: each byte halved (its low bit dropped) and the halves added.
inline __m128i averageHalves4(__m128i old, __m128i texels) {
    const __m128i low7 = _mm_set1_epi32(0x7F7F7F7F);
    return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(old, 1), low7),
                         _mm_and_si128(_mm_srli_epi32(texels, 1), low7));
}

// The two weights crossFade4 takes, weight for the old pixel and 255 - weight for the texel.
struct CrossFadeWeights {
    __m128i old;
    __m128i texel;
};
inline CrossFadeWeights crossFadeWeights(uint32_t weight) {
    return {_mm_set1_epi16(static_cast<int16_t>(weight)), _mm_set1_epi16(static_cast<int16_t>(255 - weight))};
}
inline __m128i crossFade4(__m128i old, __m128i texels, const CrossFadeWeights& w) {
    return pixelops::crossFade4(old, texels, w.old, w.texel);
}

// The bump rule's lookup into the environment: (column, row) of each lane pushed by five times
// the gradient texel's two bytes (bits 16-23 to the column, bits 0-7 to the row).
inline __m128i bumpedIndices(__m128i column, __m128i row, __m128i gradient) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    auto five = [](__m128i v) { return _mm_add_epi32(_mm_slli_epi32(v, 2), v); };
    return texelIndices(_mm_add_epi32(column, five(_mm_and_si128(_mm_srli_epi32(gradient, 16), byte))),
                        _mm_add_epi32(row, five(_mm_and_si128(gradient, byte))));
}

}  // namespace texelquads

