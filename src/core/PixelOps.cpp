#include "core/PixelOps.h"

namespace pixelops {

void addSaturateRowReference(uint32_t* dst, const uint32_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = addSaturateReference(dst[i], src[i]);
}

void addSaturateSteppedRowReference(uint32_t* dst, const uint32_t* src, size_t count, int64_t u,
                                    int64_t du) {
    for (size_t i = 0; i < count; ++i, u += du) dst[i] = addSaturateReference(dst[i], src[u >> 16]);
}

void crossFadeRowReference(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count,
                           int f) {
    for (size_t i = 0; i < count; ++i) out[i] = crossFadeReference(a[i], b[i], f);
}

void addSaturateRow(uint32_t* dst, const uint32_t* src, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, s));
    }
    for (; i < count; ++i) dst[i] = addSaturate(dst[i], src[i]);
}

// The four texels are gathered into one register (SSE2 has no gather; four scalar loads and
// three unpacks), then one paddusb adds them to four target pixels.
void addSaturateSteppedRow(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4, u += 4 * du) {
        const __m128i texels = _mm_setr_epi32(int(src[u >> 16]), int(src[(u + du) >> 16]),
                                              int(src[(u + 2 * du) >> 16]), int(src[(u + 3 * du) >> 16]));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, texels));
    }
    for (; i < count; ++i, u += du) dst[i] = addSaturate(dst[i], src[u >> 16]);
}

namespace {

// Four pixels of a and b: the bytes widen to 16-bit lanes (two pixels per register half),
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

}  // namespace

void crossFadeRow(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f) {
    const __m128i fa = _mm_set1_epi16(short(f));
    const __m128i fb = _mm_set1_epi16(short(255 - f));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), crossFade4(va, vb, fa, fb));
    }
    for (; i < count; ++i) {
        __m128i va = _mm_cvtsi32_si128(int(a[i]));
        __m128i vb = _mm_cvtsi32_si128(int(b[i]));
        out[i] = uint32_t(_mm_cvtsi128_si32(crossFade4(va, vb, fa, fb)));
    }
}

}  // namespace pixelops
