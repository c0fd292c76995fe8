#pragma once
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "core/TextureTile.h"

// Per-byte pixel arithmetic. A pixel word 0xAARRGGBB is four independent 8-bit channels; every
// operation here treats the top byte like the other three.
//
// Each row operation has a plain per-byte loop that states the arithmetic (the reference, kept
// for tests and for reading) and packed forms that the frame code calls: SSE2, part of the x86-64
// baseline, and AVX2, picked at run time on a CPU that has it (the build itself assumes no more
// than x86-64). Every packed form agrees with the reference bit for bit, so the pictures do not
// depend on the CPU; tests check each path the machine can run.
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

// crossFadeReference on four pixels of a and b, with f in every 16-bit lane of fa and 255 - f in
// every lane of fb: the bytes widen to 16-bit lanes (two pixels per register half),
// a * f + b * (255 - f) stays below 65536, the logical shift keeps it unsigned, and the pack
// never saturates because every lane is at most 254 after the shift.
inline __m128i crossFade4(__m128i a, __m128i b, __m128i fa, __m128i fb) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), fa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), fa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), fb));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// One saturating add with a packed byte add (paddusb): cheaper than four compares where a
// caller has a single pixel at hand (the rotozoomer's additive mode).
inline uint32_t addSaturate(uint32_t d, uint32_t s) {
    return uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(d)), _mm_cvtsi32_si128(int(s)))));
}

// dst[i] = addSaturate(dst[i], s) for count words: one colour added onto a run of pixels, four
// at a time in a packed add (the colour stays in a register), the rest one by one.
inline void addSaturateFill(uint32_t* dst, size_t count, uint32_t s) {
    const __m128i four = _mm_set1_epi32(int(s));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), four));
    }
    for (; i < count; ++i) dst[i] = addSaturate(dst[i], s);
}

// Red, green and blue each times b (0..255), shifted down by 8; the top byte comes out 0 (the
// brightness scaling of the parts' pictures). Red and blue share one multiply in two 16-bit
// lanes (255 * 255 fits a lane).
inline uint32_t scaleRgb(uint32_t p, uint32_t b) {
    const uint32_t redBlue = (((p & 0x00FF00FFu) * b) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((p & 0x0000FF00u) * b) >> 8) & 0x0000FF00u;
    return redBlue | green;
}

// The packed forms of the row operations below. Every path the CPU can run gives the same words.
enum class RowPath { Sse2, Avx2 };
bool rowPathAvailable(RowPath path);
// The path the row operations use: the widest available one unless useRowPath chose another.
RowPath activeRowPath();
// Makes the row operations use this path (tests and benchmarks compare them); false, and no
// change, when this CPU cannot run it.
bool useRowPath(RowPath path);
// For tests and benchmarks: the path's name in their messages.
const char* rowPathName(RowPath path);

// The texel under 16.16 (u, v) in a texture tile (core/TextureTile.h): bits 16..23 of each,
// v's as the row.
inline uint32_t tileTexel(const uint32_t* tile, uint32_t u, uint32_t v) {
    return tile[((v >> 8) & (uint32_t(kTextureMask) << 8)) | ((u >> 16) & uint32_t(kTextureMask))];
}

// The plain loops, one pixel a step: the reference every vector path must equal (the tests
// and benchmarks compare them); the show runs them where no vector path is active.
void addSaturateRowReference(uint32_t* dst, const uint32_t* src, size_t count);
void addSaturateSteppedRowReference(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du);
void addSaturateIndexedRowReference(uint32_t* dst, const uint32_t* src, const int32_t* columns, size_t count);
void addSaturateIndexedBlockReference(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                                      int64_t v, int64_t dv, size_t rows, const int32_t* columns,
                                      size_t count);
uint32_t decayRowReference(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry, int shift);
void crossFadeRowReference(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f);
void tileRowReference(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                      uint32_t dv);
void addTileRowReference(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v,
                         uint32_t du, uint32_t dv);

// dst[i] = addSaturate(dst[i], src[i]) for count words.
void addSaturateRow(uint32_t* dst, const uint32_t* src, size_t count);
// dst[i] = addSaturate(dst[i], src[(u + i * du) >> 16]) for count words: a row of src scaled
// onto dst with a 16.16 step (a sprite's row). Every index read must lie inside src.
void addSaturateSteppedRow(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du);
// dst[i] = addSaturate(dst[i], src[columns[i]]) for count words: a sprite row through a column
// table made once per sprite. Every column must lie inside src.
void addSaturateIndexedRow(uint32_t* dst, const uint32_t* src, const int32_t* columns, size_t count);
// A whole sprite: for each of rows rows r, addSaturateIndexedRow onto dst + r * dstStride from
// source row (v + r * dv) >> 16, that is src + ((v + r * dv) >> 16) * srcStride. One call for
// all the rows, so small sprites pay for the path choice once.
void addSaturateIndexedBlock(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                             int64_t v, int64_t dv, size_t rows, const int32_t* columns, size_t count);
// A running sum that fades: out[i] = carry = add[i] + ((carry >> shift) & m), m keeping the
// bits that stay inside each byte, for count words, carry starting as given; returns the last
// carry. shift is 1 or 2. Every byte of every add[i] must be at most 255 - (255 >> shift), so
// that no byte's sum reaches the next byte (the parts' smear and blur build their add words
// that way): the packed forms then work on each byte alone, where each step depends on the
// last, by taking four steps at once. out and add must not overlap.
uint32_t decayRow(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry, int shift);
// out[i] = crossFade(a[i], b[i], f) for count words, f in 0..255. out may alias a or b.
void crossFadeRow(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f);
// out[i] = tileTexel(tile, u + i * du, v + i * dv) for count words (the walk wraps modulo 2^32):
// a straight line through a wrapping texture tile, the rotozoomer's row.
void tileRow(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
             uint32_t dv);
// The same texels added onto out with per-byte saturation.
void addTileRow(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                uint32_t dv);

}  // namespace pixelops
