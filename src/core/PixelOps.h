#pragma once
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

// Per-byte pixel arithmetic. A pixel word 0xAARRGGBB is four independent 8-bit channels; every
// operation here treats the top byte like the other three.
//
// Each row operation has two forms: a plain per-byte loop that states the arithmetic (the
// reference, kept for tests and for reading) and an SSE2 form that the frame code calls.
// SSE2 is part of the x86-64 baseline, so no -march flag is needed; tests check that both
// forms agree bit for bit.
namespace pixelops {

// min(255, d_k + s_k) for each byte k.
inline uint32_t addSaturateReference(uint32_t d, uint32_t s) {
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        uint32_t sum = ((d >> k) & 0xFF) + ((s >> k) & 0xFF);
        out |= (sum > 255 ? 255u : sum) << k;
    }
    return out;
}

// (a_k * f + b_k * (255 - f)) >> 8 for each byte k; f must already lie in 0..255, so the sum
// never exceeds 65025 and fits an unsigned 16-bit lane.
inline uint32_t crossFadeReference(uint32_t a, uint32_t b, int f) {
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        uint32_t mix = ((a >> k) & 0xFF) * uint32_t(f) + ((b >> k) & 0xFF) * uint32_t(255 - f);
        out |= (mix >> 8) << k;
    }
    return out;
}

// One saturating add with a packed byte add (paddusb): cheaper than four compares where a
// caller has a single pixel at hand (the rotozoomer's additive mode).
inline uint32_t addSaturate(uint32_t d, uint32_t s) {
    return uint32_t(_mm_cvtsi128_si32(
        _mm_adds_epu8(_mm_cvtsi32_si128(int(d)), _mm_cvtsi32_si128(int(s)))));
}

// Red, green and blue each times b (0..255), shifted down by 8; the top byte comes out 0 (the
// brightness scaling of the parts' pictures). Red and blue share one multiply in two 16-bit
// lanes (255 * 255 fits a lane).
inline uint32_t scaleRgb(uint32_t p, uint32_t b) {
    const uint32_t redBlue = (((p & 0x00FF00FFu) * b) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((p & 0x0000FF00u) * b) >> 8) & 0x0000FF00u;
    return redBlue | green;
}

void addSaturateRowReference(uint32_t* dst, const uint32_t* src, size_t count);
void addSaturateSteppedRowReference(uint32_t* dst, const uint32_t* src, size_t count, int64_t u,
                                    int64_t du);
void crossFadeRowReference(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count,
                           int f);

// dst[i] = addSaturate(dst[i], src[i]) for count words.
void addSaturateRow(uint32_t* dst, const uint32_t* src, size_t count);
// dst[i] = addSaturate(dst[i], src[(u + i * du) >> 16]) for count words: a row of src scaled
// onto dst with a 16.16 step (a sprite's row). Every index read must lie inside src.
void addSaturateSteppedRow(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du);
// out[i] = crossFade(a[i], b[i], f) for count words, f in 0..255. out may alias a or b.
void crossFadeRow(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f);

}  // namespace pixelops
