#include "core/PixelOps.h"

#include <immintrin.h>

#include <algorithm>

namespace pixelops {

// ---- References: the arithmetic as stated, one byte at a time ----

void addSaturateRowReference(uint32_t* dst, const uint32_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = addSaturateReference(dst[i], src[i]);
}

void addSaturateSteppedRowReference(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du) {
    for (size_t i = 0; i < count; ++i, u += du) dst[i] = addSaturateReference(dst[i], src[u >> 16]);
}

void addSaturateIndexedRowReference(uint32_t* dst, const uint32_t* src, const int32_t* columns,
                                    size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = addSaturateReference(dst[i], src[columns[i]]);
}

void addSaturateIndexedBlockReference(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                                      int64_t v, int64_t dv, size_t rows, const int32_t* columns,
                                      size_t count) {
    for (size_t r = 0; r < rows; ++r, v += dv)
        addSaturateIndexedRowReference(dst + r * dstStride, src + size_t(v >> 16) * srcStride, columns,
                                       count);
}

uint32_t decayRowReference(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry, int shift) {
    const uint32_t keep = shift == 1 ? 0x7F7F7F7Fu : 0x3F3F3F3Fu;
    for (size_t i = 0; i < count; ++i) out[i] = carry = add[i] + ((carry >> shift) & keep);
    return carry;
}

void crossFadeRowReference(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f) {
    for (size_t i = 0; i < count; ++i) out[i] = crossFadeReference(a[i], b[i], f);
}

void tileRowReference(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                      uint32_t dv) {
    for (size_t i = 0; i < count; ++i, u += du, v += dv) out[i] = tileTexel(tile, u, v);
}

void addTileRowReference(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v,
                         uint32_t du, uint32_t dv) {
    for (size_t i = 0; i < count; ++i, u += du, v += dv)
        out[i] = addSaturateReference(out[i], tileTexel(tile, u, v));
}

namespace {

// ---- SSE2: four pixels a register ----

void addSaturateRowSse2(uint32_t* dst, const uint32_t* src, size_t count) {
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
void addSaturateSteppedRowSse2(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4, u += 4 * du) {
        const __m128i texels = _mm_setr_epi32(int(src[u >> 16]), int(src[(u + du) >> 16]),
                                              int(src[(u + 2 * du) >> 16]), int(src[(u + 3 * du) >> 16]));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, texels));
    }
    for (; i < count; ++i, u += du) dst[i] = addSaturate(dst[i], src[u >> 16]);
}

void addSaturateIndexedRowSse2(uint32_t* dst, const uint32_t* src, const int32_t* columns, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i texels = _mm_setr_epi32(int(src[columns[i]]), int(src[columns[i + 1]]),
                                              int(src[columns[i + 2]]), int(src[columns[i + 3]]));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, texels));
    }
    for (; i < count; ++i) dst[i] = addSaturate(dst[i], src[columns[i]]);
}

void addSaturateIndexedBlockSse2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                                 int64_t v, int64_t dv, size_t rows, const int32_t* columns, size_t count) {
    for (size_t r = 0; r < rows; ++r, v += dv)
        addSaturateIndexedRowSse2(dst + r * dstStride, src + size_t(v >> 16) * srcStride, columns, count);
}

// The fading sum, two words a step. Per byte (the add words leave no carry between bytes),
// L_i = A_i + floor(L_{i-1} / 2^s), and since A is whole, floor((A + floor(y / m)) / n) =
// floor((m A + y) / (m n)), so L_i = A_i + floor((2^s A_{i-1} + L_{i-2}) / 2^2s): two
// independent chains, in 16-bit lanes (2^s A + L stays far below 2^16) that need no masks.
template <int S>
uint32_t decayRowSse2(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry) {
    constexpr uint32_t keep = S == 1 ? 0x7F7F7F7Fu : 0x3F3F3F3Fu;
    size_t i = 0;
    // Two plain steps, so that the pair loop has two words and one add word behind it.
    for (; i < count && i < 2; ++i) out[i] = carry = add[i] + ((carry >> S) & keep);
    if (i + 2 <= count) {
        const __m128i zero = _mm_setzero_si128();
        __m128i before = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i - 2)),
                                           zero);
        for (; i + 2 <= count; i += 2) {
            const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + i)),
                                                zero);
            const __m128i a1 = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(add + i - 1)), zero);
            const __m128i sum = _mm_add_epi16(_mm_slli_epi16(a1, S), before);
            before = _mm_add_epi16(a, _mm_srli_epi16(sum, 2 * S));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(before, before));
        }
        carry = out[i - 1];
    }
    for (; i < count; ++i) out[i] = carry = add[i] + ((carry >> S) & keep);
    return carry;
}

void crossFadeRowSse2(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f) {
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

// The rotozoomer's rows: SSE2 has no gather either, so the texels are read one by one; the
// additive form adds four at a time.
void tileRowSse2(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                 uint32_t dv) {
    for (size_t i = 0; i < count; ++i, u += du, v += dv) out[i] = tileTexel(tile, u, v);
}

void addTileRowSse2(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                    uint32_t dv) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint32_t t0 = tileTexel(tile, u, v);
        const uint32_t t1 = tileTexel(tile, u + du, v + dv);
        const uint32_t t2 = tileTexel(tile, u + 2 * du, v + 2 * dv);
        const uint32_t t3 = tileTexel(tile, u + 3 * du, v + 3 * dv);
        u += 4 * du;
        v += 4 * dv;
        const __m128i four = _mm_setr_epi32(int(t0), int(t1), int(t2), int(t3));
        __m128i* pixels = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(pixels, _mm_adds_epu8(_mm_loadu_si128(pixels), four));
    }
    for (; i < count; ++i, u += du, v += dv) out[i] = addSaturate(out[i], tileTexel(tile, u, v));
}

// ---- AVX2: eight pixels a register, hardware gathers ----
// Compiled for AVX2 function by function, so nothing else in the program assumes it; called
// only where the CPU reports AVX2. Other targets (WebAssembly, whose SSE2 is translated to its
// own 128-bit instructions) have the SSE2 path alone.
#if defined(__x86_64__) || defined(__i386__)
#define VT_HAVE_AVX2 1
#define VT_AVX2 __attribute__((target("avx2")))

VT_AVX2 void addSaturateRowAvx2(uint32_t* dst, const uint32_t* src, size_t count) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        const __m256i* s = reinterpret_cast<const __m256i*>(src + i);
        const __m256i sum0 = _mm256_adds_epu8(_mm256_loadu_si256(d), _mm256_loadu_si256(s));
        const __m256i sum1 = _mm256_adds_epu8(_mm256_loadu_si256(d + 1), _mm256_loadu_si256(s + 1));
        _mm256_storeu_si256(d, sum0);
        _mm256_storeu_si256(d + 1, sum1);
    }
    for (; i + 8 <= count; i += 8) {
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(d,
                            _mm256_adds_epu8(_mm256_loadu_si256(d),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))));
    }
    for (; i + 4 <= count; i += 4) {
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(
            d, _mm_adds_epu8(_mm_loadu_si128(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
    }
    for (; i < count; ++i) dst[i] = addSaturate(dst[i], src[i]);
}

// Plain loads where a gather would read the same words: Zen 3's vpgatherdd costs more than the
// loads it stands for (see tileTexels8). Inlined into the sprite rows' loop, where a row can be
// a handful of words.
VT_AVX2 inline __attribute__((always_inline)) void addSaturateIndexedRowAvx2(uint32_t* dst,
                                                                             const uint32_t* src,
                                                                             const int32_t* columns,
                                                                             size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t* c = columns + i;
        const __m256i texels = _mm256_setr_epi32(int(src[c[0]]), int(src[c[1]]), int(src[c[2]]),
                                                 int(src[c[3]]), int(src[c[4]]), int(src[c[5]]),
                                                 int(src[c[6]]), int(src[c[7]]));
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(d, _mm256_adds_epu8(_mm256_loadu_si256(d), texels));
    }
    if (i + 4 <= count) {
        const int32_t* c = columns + i;
        const __m128i texels = _mm_setr_epi32(int(src[c[0]]), int(src[c[1]]), int(src[c[2]]), int(src[c[3]]));
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), texels));
        i += 4;
    }
    for (; i < count; ++i) dst[i] = addSaturate(dst[i], src[columns[i]]);
}

// A sprite drawn larger than its image, or at most twice (four times) smaller, reads for eight
// neighbouring target columns image columns that lie within 8 (16, 32) consecutive words. One
// unaligned load and vpermd (two and a blend, four and three blends) then do the work of a
// gather, which Zen 3 runs several times slower. The windows, one per group of eight target
// columns, are worked out once per block from the column table; every row then only loads,
// permutes and adds.
//
// A row's last count % 8 columns take one more group, the last eight columns of the row, whose
// texels are zero in the lanes that the group before already covers: both groups load their
// target words before either stores, the overlapping group stores first (those lanes unchanged),
// and the full group's store then writes the right sums there.
struct SpriteWindows {
    static constexpr size_t kMaxGroups = 64;  // columns planned at once: 512, a target's width
    // Per group, the window word of each lane; with 16 or 32 words bit 3 of it is copied to bit
    // 31 for the first blends, and with 32 words select4 holds bit 4 at bit 31 for the last.
    __m256i select[kMaxGroups + 1];
    __m256i select4[kMaxGroups + 1];
    int32_t start[kMaxGroups + 1];  // the window's first image column
    __m256i tailMask;               // the lanes of the last, overlapping group that are its own
    size_t groups;                  // full groups
    size_t count;                   // columns
};

// The first and the last column of each group of eight: groups g < count / 8 start at 8 g, and
// when count % 8 is not 0 one more takes the last eight columns (count >= 8).
VT_AVX2 inline const int32_t* groupColumns(const int32_t* columns, size_t count, size_t g) {
    return g < count / 8 ? columns + 8 * g : columns + count - 8;
}

VT_AVX2 inline int32_t laneMin(__m256i x) {
    x = _mm256_min_epi32(x, _mm256_permute2x128_si256(x, x, 1));
    x = _mm256_min_epi32(x, _mm256_shuffle_epi32(x, 0x4E));
    return _mm256_cvtsi256_si32(_mm256_min_epi32(x, _mm256_shuffle_epi32(x, 0xB1)));
}

VT_AVX2 inline int32_t laneMax(__m256i x) {
    x = _mm256_max_epi32(x, _mm256_permute2x128_si256(x, x, 1));
    x = _mm256_max_epi32(x, _mm256_shuffle_epi32(x, 0x4E));
    return _mm256_cvtsi256_si32(_mm256_max_epi32(x, _mm256_shuffle_epi32(x, 0xB1)));
}

// How many words a window needs for count (>= 8) columns: the eight columns of every group
// (the overlapping last one too) within 8, 16 or 32 consecutive words of an image row of
// maxColumn + 1 words, the largest column; 0 when they are not (small sprites drawn from a much
// larger image, told by their first group).
VT_AVX2 int windowWordsFor(const int32_t* columns, size_t count, int32_t& maxColumn) {
    int32_t widest = 0;
    const size_t windows = (count + 7) / 8;
    __m256i highest = _mm256_set1_epi32(INT32_MIN);
    for (size_t g = 0; g < windows; ++g) {
        const __m256i lanes = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(groupColumns(columns, count, g)));
        widest = std::max(widest, laneMax(lanes) - laneMin(lanes));
        if (widest >= 32) return 0;
        highest = _mm256_max_epi32(highest, lanes);
    }
    maxColumn = laneMax(highest);
    for (int words : {8, 16, 32})
        if (widest < words && maxColumn >= words - 1) return words / 8;
    return 0;
}

// Plans the windows of count (8..512) columns, each window 8 * kWords words, for columns that
// windowWordsFor gave kWords or fewer.
template <int kWords>
VT_AVX2 void planSpriteWindows(SpriteWindows& plan, const int32_t* columns, size_t count, int32_t maxColumn) {
    constexpr int32_t kWidth = 8 * kWords;
    const size_t windows = (count + 7) / 8;
    for (size_t g = 0; g < windows; ++g) {
        const __m256i lanes = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(groupColumns(columns, count, g)));
        // Held inside the row: every column is at most maxColumn, so the lanes stay within the
        // window.
        plan.start[g] = std::min(laneMin(lanes), maxColumn - (kWidth - 1));
        __m256i select = _mm256_sub_epi32(lanes, _mm256_set1_epi32(plan.start[g]));
        if (kWords == 4) plan.select4[g] = _mm256_slli_epi32(select, 27);
        if (kWords >= 2) select = _mm256_or_si256(select, _mm256_slli_epi32(select, 28));
        plan.select[g] = select;
    }
    plan.groups = count / 8;
    plan.count = count;
    // Lane k of the overlapping group is column count - 8 + k: its own when k >= 8 - count % 8.
    plan.tailMask = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                       _mm256_set1_epi32(int(7 - count % 8)));
}

template <int kWords>
VT_AVX2 inline __m256i windowTexels(const uint32_t* row, const SpriteWindows& plan, size_t g) {
    const uint32_t* window = row + plan.start[g];
    const __m256i select = plan.select[g];
    const __m256i first = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)), select);
    if (kWords == 1) return first;
    const __m256i second = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 8)), select);
    const __m256 low = _mm256_blendv_ps(_mm256_castsi256_ps(first), _mm256_castsi256_ps(second),
                                        _mm256_castsi256_ps(select));
    if (kWords == 2) return _mm256_castps_si256(low);
    const __m256i third = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 16)), select);
    const __m256i fourth = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 24)), select);
    const __m256 high = _mm256_blendv_ps(_mm256_castsi256_ps(third), _mm256_castsi256_ps(fourth),
                                         _mm256_castsi256_ps(select));
    return _mm256_castps_si256(_mm256_blendv_ps(low, high, _mm256_castsi256_ps(plan.select4[g])));
}

template <int kWords>
VT_AVX2 void addWindowedBlockAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                                  int64_t v, int64_t dv, size_t rows, const SpriteWindows& plan) {
    const size_t last = plan.groups - 1;
    const bool overlap = plan.count % 8 != 0;
    for (size_t r = 0; r < rows; ++r, v += dv) {
        const uint32_t* row = src + size_t(v >> 16) * srcStride;
        uint32_t* out = dst + r * dstStride;
        for (size_t g = 0; g < last; ++g) {
            __m256i* d = reinterpret_cast<__m256i*>(out + 8 * g);
            _mm256_storeu_si256(d,
                                _mm256_adds_epu8(_mm256_loadu_si256(d), windowTexels<kWords>(row, plan, g)));
        }
        __m256i* full = reinterpret_cast<__m256i*>(out + 8 * last);
        const __m256i fullSum = _mm256_adds_epu8(_mm256_loadu_si256(full),
                                                 windowTexels<kWords>(row, plan, last));
        if (overlap) {
            __m256i* tail = reinterpret_cast<__m256i*>(out + plan.count - 8);
            const __m256i texels = _mm256_and_si256(windowTexels<kWords>(row, plan, last + 1), plan.tailMask);
            _mm256_storeu_si256(tail, _mm256_adds_epu8(_mm256_loadu_si256(tail), texels));
        }
        _mm256_storeu_si256(full, fullSum);
    }
}

template <int kWords>
VT_AVX2 void addWindowedPiecesAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                                   int64_t v, int64_t dv, size_t rows, const int32_t* columns, size_t count,
                                   int32_t maxColumn) {
    SpriteWindows plan;
    // Pieces of at most 512 columns, none shorter than 8; their groups are the table's groups.
    for (size_t first = 0; first < count;) {
        size_t n = std::min(count - first, SpriteWindows::kMaxGroups * 8);
        if (count - first - n != 0 && count - first - n < 8) n -= 8;
        planSpriteWindows<kWords>(plan, columns + first, n, maxColumn);
        addWindowedBlockAvx2<kWords>(dst + first, dstStride, src, srcStride, v, dv, rows, plan);
        first += n;
    }
}

VT_AVX2 void addSaturateIndexedBlockAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src,
                                         size_t srcStride, int64_t v, int64_t dv, size_t rows,
                                         const int32_t* columns, size_t count) {
    if (rows == 0 || count == 0) return;
    if (count >= 8) {
        int32_t maxColumn = 0;
        switch (windowWordsFor(columns, count, maxColumn)) {
            case 1:
                return addWindowedPiecesAvx2<1>(dst, dstStride, src, srcStride, v, dv, rows, columns, count,
                                                maxColumn);
            case 2:
                return addWindowedPiecesAvx2<2>(dst, dstStride, src, srcStride, v, dv, rows, columns, count,
                                                maxColumn);
            case 4:
                return addWindowedPiecesAvx2<4>(dst, dstStride, src, srcStride, v, dv, rows, columns, count,
                                                maxColumn);
            default: break;
        }
    }
    for (size_t r = 0; r < rows; ++r, v += dv)
        addSaturateIndexedRowAvx2(dst + r * dstStride, src + size_t(v >> 16) * srcStride, columns, count);
}

VT_AVX2 inline __m128i load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One step of the fading sum below: four words' L_i from the add words i - k (a_k, four words
// from there) and the four words before.
template <int S>
VT_AVX2 inline __m256i decayStep(__m256i before, __m128i a0, __m128i a1, __m128i a2, __m128i a3) {
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(a0), 4 * S),
                                                          _mm256_slli_epi16(_mm256_cvtepu8_epi16(a1), 3 * S)),
                                         _mm256_add_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(a2), 2 * S),
                                                          _mm256_slli_epi16(_mm256_cvtepu8_epi16(a3), S)));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, before), 4 * S);
}

template <int S>
VT_AVX2 inline __m256i decayStepAt(__m256i before, const uint32_t* add) {
    return decayStep<S>(before, load4(add), load4(add - 1), load4(add - 2), load4(add - 3));
}

// The packs work per 128-bit half: words 0, 1 of a land in the first quarter, 2, 3 in the third
// (b's in the second and the fourth); one permute puts them in order.
VT_AVX2 inline void storeBytes8(uint32_t* out, __m256i a, __m256i b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
}

VT_AVX2 inline void storeBytes4(uint32_t* out, __m256i a) {
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, a), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
}

// The fading sum four words a step, two steps to a store: L_i = floor((2^4s A_i + 2^3s A_{i-1} +
// 2^2s A_{i-2} + 2^s A_{i-3} + L_{i-4}) / 2^4s) (see decayRowSse2; A_i is whole, so 2^4s A_i
// inside the floor is A_i outside it, and the chain is one add and one shift). Each byte of an
// add word is at most 255 - (255 >> s) (128 or 192) and of an L at most 255, so the sum is at
// most 30 * 128 + 255 = 4095 or 340 * 192 + 255 = 65535: 16-bit lanes hold it.
// The first step needs no plain start: with A_{-3..-1} = 0 and L_{-k} = carry * 2^(k-1)s
// (k = 1..4), L_j = A_j + floor(L_{j-1} / 2^s) holds for j = -3..0 with L_{-1} = carry, and the
// first sums stay within the same bound.
template <int S>
VT_AVX2 uint32_t decayRowAvx2(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry) {
    constexpr uint32_t keep = S == 1 ? 0x7F7F7F7Fu : 0x3F3F3F3Fu;
    size_t i = 0;
    if (count >= 4) {
        constexpr short w3 = 1 << 3 * S, w2 = 1 << 2 * S, w1 = 1 << S;
        const __m256i history = _mm256_mullo_epi16(
            _mm256_cvtepu8_epi16(_mm_set1_epi32(int(carry))),
            _mm256_setr_epi16(w3, w3, w3, w3, w2, w2, w2, w2, w1, w1, w1, w1, 1, 1, 1, 1));
        const __m128i first = load4(add);
        // Words i - 4 .. i - 1, worked out and not yet stored.
        __m256i before = decayStep<S>(history, first, _mm_slli_si128(first, 4), _mm_slli_si128(first, 8),
                                      _mm_slli_si128(first, 12));
        for (i = 4; i + 8 <= count; i += 8) {
            const __m256i next = decayStepAt<S>(before, add + i);
            storeBytes8(out + i - 4, before, next);
            before = decayStepAt<S>(next, add + i + 4);
        }
        if (i + 4 <= count) {
            storeBytes8(out + i - 4, before, decayStepAt<S>(before, add + i));
            i += 4;
        } else {
            storeBytes4(out + i - 4, before);
        }
        carry = out[i - 1];
    }
    for (; i < count; ++i) out[i] = carry = add[i] + ((carry >> S) & keep);
    return carry;
}

// The 16.16 columns of eight pixels in 32-bit lanes, gathered at once. A walk whose positions do
// not all fit an int32 (never a sprite's: they stay below the image width times 65536) takes
// the SSE2 form.
VT_AVX2 void addSaturateSteppedRowAvx2(uint32_t* dst, const uint32_t* src, size_t count, int64_t u,
                                       int64_t du) {
    const int64_t last = u + int64_t(count) * du;
    if (count < 8 || u < 0 || du < 0 || last > INT32_MAX || du > INT32_MAX / 8) {
        addSaturateSteppedRowSse2(dst, src, count, u, du);
        return;
    }
    const int* base = reinterpret_cast<const int*>(src);
    const int32_t step = int32_t(du);
    __m256i at = _mm256_add_epi32(
        _mm256_set1_epi32(int32_t(u)),
        _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i eight = _mm256_set1_epi32(8 * step);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i texels = _mm256_i32gather_epi32(base, _mm256_srai_epi32(at, 16), 4);
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(d, _mm256_adds_epu8(_mm256_loadu_si256(d), texels));
        at = _mm256_add_epi32(at, eight);
    }
    for (int64_t x = u + int64_t(i) * du; i < count; ++i, x += du) dst[i] = addSaturate(dst[i], src[x >> 16]);
}

// pmaddubsw multiplies unsigned bytes by signed ones and adds neighbours, so the pixels are
// made signed (p - 128, by xor 0x80) and interleaved a, b with the weights (f, 255 - f):
// x = f * (a - 128) + (255 - f) * (b - 128) = a * f + b * (255 - f) - 32640, which lies in
// -32640..32385 and never saturates. The result (x + 32640) >> 8 is floor((x + 128) / 256)
// + 127; pmulhrsw by 128 gives floor((128 x + 2^14) / 2^15) = floor((x + 128) / 256) exactly,
// in -127..126, which packs to signed bytes without saturating, and the 127 is added per byte.
VT_AVX2 inline __m256i crossFade8(__m256i a, __m256i b, __m256i weights) {
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i by128 = _mm256_set1_epi16(128);
    a = _mm256_xor_si256(a, flip);
    b = _mm256_xor_si256(b, flip);
    const __m256i lo = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(a, b)), by128);
    const __m256i hi = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(a, b)), by128);
    return _mm256_add_epi8(_mm256_packs_epi16(lo, hi), _mm256_set1_epi8(127));
}

VT_AVX2 void crossFadeRowAvx2(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f) {
    const __m256i weights = _mm256_set1_epi16(short((255 - f) << 8 | f));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 8));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 8));
        const __m256i m0 = crossFade8(a0, b0, weights), m1 = crossFade8(a1, b1, weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), m0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), m1);
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), crossFade8(va, vb, weights));
    }
    if (i < count) crossFadeRowSse2(out + i, a + i, b + i, count - i, f);
}

// Eight texel indices ((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF) from eight positions.
VT_AVX2 inline __m256i tileIndex8(__m256i u, __m256i v) {
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xFF00)),
                           _mm256_and_si256(_mm256_srli_epi32(u, 16), _mm256_set1_epi32(0xFF)));
}

VT_AVX2 inline __m256i lanesOf(uint32_t start, uint32_t step) {
    return _mm256_add_epi32(
        _mm256_set1_epi32(int(start)),
        _mm256_mullo_epi32(_mm256_set1_epi32(int(step)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The eight texels at eight tile indices. Zen 3's vpgatherdd costs more than the eight loads it
// stands for, so the indices leave the register two at a time (one 64-bit move each) and the
// loads fill the register with moves and inserts.
VT_AVX2 inline __m256i tileTexels8(const uint32_t* tile, __m256i index) {
#ifdef __x86_64__
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    const uint64_t i01 = uint64_t(_mm_cvtsi128_si64(low)), i23 = uint64_t(_mm_extract_epi64(low, 1));
    const uint64_t i45 = uint64_t(_mm_cvtsi128_si64(high)), i67 = uint64_t(_mm_extract_epi64(high, 1));
    return _mm256_setr_epi32(int(tile[uint32_t(i01)]), int(tile[i01 >> 32]), int(tile[uint32_t(i23)]),
                             int(tile[i23 >> 32]), int(tile[uint32_t(i45)]), int(tile[i45 >> 32]),
                             int(tile[uint32_t(i67)]), int(tile[i67 >> 32]));
#else
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(tile), index, 4);
#endif
}

// One row of tile texels along (u, v), stored as they are or added with saturation onto what
// the row holds.
template <bool kAdd>
VT_AVX2 void tileRowAvx2(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v,
                         uint32_t du, uint32_t dv) {
    __m256i vu = lanesOf(u, du), vv = lanesOf(v, dv);
    const __m256i stepU = _mm256_set1_epi32(int(8 * du)), stepV = _mm256_set1_epi32(int(8 * dv));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i texels = tileTexels8(tile, tileIndex8(vu, vv));
        __m256i* d = reinterpret_cast<__m256i*>(out + i);
        if (kAdd) texels = _mm256_adds_epu8(_mm256_loadu_si256(d), texels);
        _mm256_storeu_si256(d, texels);
        vu = _mm256_add_epi32(vu, stepU);
        vv = _mm256_add_epi32(vv, stepV);
    }
    u += uint32_t(i) * du;
    v += uint32_t(i) * dv;
    for (; i < count; ++i, u += du, v += dv)
        out[i] = kAdd ? addSaturate(out[i], tileTexel(tile, u, v)) : tileTexel(tile, u, v);
}

#undef VT_AVX2
#endif

struct RowOps {
    void (*addSaturateRow)(uint32_t*, const uint32_t*, size_t);
    void (*addSaturateSteppedRow)(uint32_t*, const uint32_t*, size_t, int64_t, int64_t);
    void (*addSaturateIndexedRow)(uint32_t*, const uint32_t*, const int32_t*, size_t);
    void (*addSaturateIndexedBlock)(uint32_t*, size_t, const uint32_t*, size_t, int64_t, int64_t, size_t,
                                    const int32_t*, size_t);
    void (*crossFadeRow)(uint32_t*, const uint32_t*, const uint32_t*, size_t, int);
    uint32_t (*decayRowHalf)(uint32_t*, const uint32_t*, size_t, uint32_t);
    uint32_t (*decayRowQuarter)(uint32_t*, const uint32_t*, size_t, uint32_t);
    void (*tileRow)(uint32_t*, const uint32_t*, size_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*addTileRow)(uint32_t*, const uint32_t*, size_t, uint32_t, uint32_t, uint32_t, uint32_t);
};

constexpr RowOps kSse2{
    addSaturateRowSse2, addSaturateSteppedRowSse2, addSaturateIndexedRowSse2, addSaturateIndexedBlockSse2,
    crossFadeRowSse2,   decayRowSse2<1>,           decayRowSse2<2>,           tileRowSse2,
    addTileRowSse2};
#ifdef VT_HAVE_AVX2
constexpr RowOps kAvx2{
    addSaturateRowAvx2, addSaturateSteppedRowAvx2, addSaturateIndexedRowAvx2, addSaturateIndexedBlockAvx2,
    crossFadeRowAvx2,   decayRowAvx2<1>,           decayRowAvx2<2>,           tileRowAvx2<false>,
    tileRowAvx2<true>};

bool cpuHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

const RowOps* opsOf(RowPath path) { return path == RowPath::Avx2 ? &kAvx2 : &kSse2; }
#else
bool cpuHasAvx2() { return false; }

const RowOps* opsOf(RowPath) { return &kSse2; }
#endif

RowPath widestPath() { return cpuHasAvx2() ? RowPath::Avx2 : RowPath::Sse2; }

struct ActivePath {
    RowPath path;
    const RowOps* ops;
};

ActivePath& active() {
    static ActivePath a{widestPath(), opsOf(widestPath())};
    return a;
}

}  // namespace

bool rowPathAvailable(RowPath path) { return path == RowPath::Sse2 || cpuHasAvx2(); }

RowPath activeRowPath() { return active().path; }

bool useRowPath(RowPath path) {
    if (!rowPathAvailable(path)) return false;
    active() = ActivePath{path, opsOf(path)};
    return true;
}

const char* rowPathName(RowPath path) { return path == RowPath::Avx2 ? "avx2" : "sse2"; }

void addSaturateRow(uint32_t* dst, const uint32_t* src, size_t count) {
    active().ops->addSaturateRow(dst, src, count);
}

void addSaturateSteppedRow(uint32_t* dst, const uint32_t* src, size_t count, int64_t u, int64_t du) {
    active().ops->addSaturateSteppedRow(dst, src, count, u, du);
}

void addSaturateIndexedRow(uint32_t* dst, const uint32_t* src, const int32_t* columns, size_t count) {
    active().ops->addSaturateIndexedRow(dst, src, columns, count);
}

void addSaturateIndexedBlock(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride,
                             int64_t v, int64_t dv, size_t rows, const int32_t* columns, size_t count) {
    active().ops->addSaturateIndexedBlock(dst, dstStride, src, srcStride, v, dv, rows, columns, count);
}

uint32_t decayRow(uint32_t* out, const uint32_t* add, size_t count, uint32_t carry, int shift) {
    return shift == 1 ? active().ops->decayRowHalf(out, add, count, carry)
                      : active().ops->decayRowQuarter(out, add, count, carry);
}

void crossFadeRow(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t count, int f) {
    active().ops->crossFadeRow(out, a, b, count, f);
}

void tileRow(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
             uint32_t dv) {
    active().ops->tileRow(out, tile, count, u, v, du, dv);
}

void addTileRow(uint32_t* out, const uint32_t* tile, size_t count, uint32_t u, uint32_t v, uint32_t du,
                uint32_t dv) {
    active().ops->addTileRow(out, tile, count, u, v, du, dv);
}

}  // namespace pixelops
