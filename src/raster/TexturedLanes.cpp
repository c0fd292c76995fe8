#include "raster/TexturedLanes.h"
#include "core/PixelOps.h"
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VT_TEXTURED_AVX2 1
#endif

namespace texturedlanes {

#ifdef VT_TEXTURED_AVX2

bool wideActive() { return pixelops::activeRowPath() == pixelops::RowPath::Avx2; }

namespace {

#define VT_AVX2 __attribute__((target("avx2")))

// The texel index of each lane (raster/Texel.h), from the 16.16 coordinates' low 32 bits: bits
// 16-23 of v above bits 16-23 of u.
VT_AVX2 inline __m256i texelIndices(__m256i u, __m256i v) {
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xFF00)),
                           _mm256_and_si256(_mm256_srli_epi32(u, 16), _mm256_set1_epi32(0xFF)));
}

// Eight loads rather than a gather: on the machine this was timed on the gather was no faster
// (its lanes past a span's end load texels too, all within the tile).
VT_AVX2 inline __m256i fetch(const uint32_t* texture, __m256i index) {
    alignas(32) uint32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
    const __m128i lo = _mm_setr_epi32(int(texture[i[0]]), int(texture[i[1]]), int(texture[i[2]]), int(texture[i[3]]));
    const __m128i hi = _mm_setr_epi32(int(texture[i[4]]), int(texture[i[5]]), int(texture[i[6]]), int(texture[i[7]]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The whole span, columns x .. right - 1: its groups of eight, then what is left (1 to 7 pixels)
// as one more group whose loads and stores are masked to those pixels, so neither the cells
// past the span nor past the buffers are touched, and no pixel costs a branch. texels(lanes)
// gives the eight texels of the lanes' attributes and combine(old, texels) the new pixels, as
// in texelquads::drawQuads.
template <int N, class Texels, class Combine>
VT_AVX2 inline int64_t drawWhole(uint32_t* pixels, float* depth, int64_t x, int64_t right,
                                 const Interpolants<Fixed, N>& at, const Interpolants<Fixed, N>& slope, float bias,
                                 bool storesDepth, Texels texels, Combine combine) {
    // a + k * s wraps in 32 bits exactly as k additions of s do.
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i lanes[N];
    __m256i steps[N];
    for (int i = 0; i < N; ++i) {
        const __m256i s = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(slope.a[i])));
        lanes[i] = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(at.a[i]))),
                                    _mm256_mullo_epi32(s, k));
        steps[i] = _mm256_slli_epi32(s, 3);
    }
    const __m256 biases = _mm256_set1_ps(bias);
    const float dw = slope.w;
    float w = at.w;
    // The depth values of the next eight pixels, 1/z stepped one pixel after the other.
    auto nextDepths = [&]() VT_AVX2 {
        const float w1 = w + dw;
        const float w2 = w1 + dw;
        const float w3 = w2 + dw;
        const float w4 = w3 + dw;
        const float w5 = w4 + dw;
        const float w6 = w5 + dw;
        const float w7 = w6 + dw;
        const __m256 d = _mm256_add_ps(_mm256_setr_ps(w, w1, w2, w3, w4, w5, w6, w7), biases);
        w = w7 + dw;
        return d;
    };
    for (; right - x >= 8; x += 8) {
        const __m256 d = nextDepths();
        const __m256 stored = _mm256_loadu_ps(depth + x);
        const __m256 pass = _mm256_cmp_ps(d, stored, _CMP_GT_OQ);
        __m256i* target = reinterpret_cast<__m256i*>(pixels + x);
        const __m256i old = _mm256_loadu_si256(target);
        _mm256_storeu_si256(target, _mm256_blendv_epi8(old, combine(old, texels(lanes)), _mm256_castps_si256(pass)));
        if (storesDepth) _mm256_storeu_ps(depth + x, _mm256_blendv_ps(stored, d, pass));
        for (int i = 0; i < N; ++i) lanes[i] = _mm256_add_epi32(lanes[i], steps[i]);
    }
    if (x < right) {
        const __m256i inSpan = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(right - x)), k);
        const __m256 d = nextDepths();
        // The cells outside the span load as 0.0, which d may exceed: the span mask decides.
        const __m256 stored = _mm256_maskload_ps(depth + x, inSpan);
        const __m256i pass = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(d, stored, _CMP_GT_OQ)), inSpan);
        int* target = reinterpret_cast<int*>(pixels + x);
        const __m256i old = _mm256_maskload_epi32(target, inSpan);
        _mm256_maskstore_epi32(target, pass, combine(old, texels(lanes)));
        if (storesDepth) _mm256_maskstore_ps(depth + x, pass, d);
    }
    return right;
}

template <int N, class Combine>
VT_AVX2 inline int64_t drawTexture(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x,
                                   int64_t right, const Interpolants<Fixed, N>& at, const Interpolants<Fixed, N>& slope,
                                   float bias, bool storesDepth, Combine combine) {
    return drawWhole(
        pixels, depth, x, right, at, slope, bias, storesDepth,
        [texture](const __m256i(&l)[N]) VT_AVX2 { return fetch(texture, texelIndices(l[0], l[1])); }, combine);
}

// The pixel combiners, as named functors: a lambda without captures would also bring a plain
// function (its conversion) that lacks the AVX2 target.
struct Replace {
    VT_AVX2 __m256i operator()(__m256i, __m256i texels) const { return texels; }
};
struct AddSaturate {
    VT_AVX2 __m256i operator()(__m256i old, __m256i texels) const { return _mm256_adds_epu8(old, texels); }
};
struct AverageHalves {
    VT_AVX2 __m256i operator()(__m256i old, __m256i texels) const {
        const __m256i low7 = _mm256_set1_epi32(0x7F7F7F7F);
        return _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(old, 1), low7),
                                _mm256_and_si256(_mm256_srli_epi32(texels, 1), low7));
    }
};
// pixelops::crossFade4 on each 128-bit half: the widening, the pack and the shifts all stay
// within a half, so every pixel keeps its place.
struct CrossFade {
    __m256i fa;  // the old pixel's weight in every 16-bit lane
    __m256i fb;  // the texel's
    VT_AVX2 __m256i operator()(__m256i old, __m256i texels) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(old, zero), fa),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(texels, zero), fb));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(old, zero), fa),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(texels, zero), fb));
        return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    }
};

VT_AVX2 inline __m256i timesFive(__m256i v) { return _mm256_add_epi32(_mm256_slli_epi32(v, 2), v); }

}  // namespace

VT_AVX2 int64_t opaque(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right,
                       const Values2& at, const Values2& slope, float bias) {
    return drawTexture(texture, pixels, depth, x, right, at, slope, bias, true,
                       Replace{});
}

VT_AVX2 int64_t additive(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right,
                         const Values2& at, const Values2& slope, float bias) {
    return drawTexture(texture, pixels, depth, x, right, at, slope, bias, false,
                       AddSaturate{});
}

VT_AVX2 int64_t half(const uint32_t* texture, uint32_t* pixels, float* depth, int64_t x, int64_t right,
                     const Values2& at, const Values2& slope, float bias) {
    return drawTexture(texture, pixels, depth, x, right, at, slope, bias, false, AverageHalves{});
}

VT_AVX2 int64_t weighted(const uint32_t* texture, uint32_t weight, uint32_t* pixels, float* depth, int64_t x,
                         int64_t right, const Values2& at, const Values2& slope, float bias) {
    const CrossFade fade{_mm256_set1_epi16(static_cast<int16_t>(weight)),
                         _mm256_set1_epi16(static_cast<int16_t>(255 - weight))};
    return drawTexture(texture, pixels, depth, x, right, at, slope, bias, false, fade);
}

VT_AVX2 int64_t bumpEnvironment(const uint32_t* gradients, const uint32_t* environment, uint32_t* pixels,
                                float* depth, int64_t x, int64_t right, const Values4& at, const Values4& slope,
                                float bias) {
    // The environment's (column, row) pushed by five times the gradient's two bytes; only the
    // low 8 bits of the 32-bit sums reach the index.
    return drawWhole(
        pixels, depth, x, right, at, slope, bias, true,
        [gradients, environment](const __m256i(&l)[4]) VT_AVX2 {
            const __m256i byte = _mm256_set1_epi32(0xFF);
            const __m256i g = fetch(gradients, texelIndices(l[0], l[1]));
            const __m256i column = _mm256_add_epi32(_mm256_srli_epi32(l[2], 16),
                                                    timesFive(_mm256_and_si256(_mm256_srli_epi32(g, 16), byte)));
            const __m256i row = _mm256_add_epi32(_mm256_srli_epi32(l[3], 16), timesFive(_mm256_and_si256(g, byte)));
            const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(row, byte), 8),
                                                  _mm256_and_si256(column, byte));
            return fetch(environment, index);
        },
        Replace{});
}

#else

bool wideActive() { return false; }
int64_t opaque(const uint32_t*, uint32_t*, float*, int64_t x, int64_t, const Values2&, const Values2&, float) { return x; }
int64_t additive(const uint32_t*, uint32_t*, float*, int64_t x, int64_t, const Values2&, const Values2&, float) { return x; }
int64_t half(const uint32_t*, uint32_t*, float*, int64_t x, int64_t, const Values2&, const Values2&, float) { return x; }
int64_t weighted(const uint32_t*, uint32_t, uint32_t*, float*, int64_t x, int64_t, const Values2&, const Values2&, float) {
    return x;
}
int64_t bumpEnvironment(const uint32_t*, const uint32_t*, uint32_t*, float*, int64_t x, int64_t, const Values4&,
                        const Values4&, float) {
    return x;
}

#endif

}  // namespace texturedlanes
