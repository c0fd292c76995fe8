#include "raster/Lanes.h"
#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VT_LANES_AVX2 1
#endif

namespace lanes {

int32_t seenSpritesReference(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!spriteSurelyUnseen(points[i]->position, b)) kept[n++] = i;
    return n;
}

namespace {

// Appends the indices first + k of the clear bits k of unseen (of lanes bits).
inline int32_t keepClear(int32_t* kept, int32_t n, int32_t first, uint32_t unseen, int32_t lanes) {
    for (int32_t k = 0; k < lanes; ++k) {
        kept[n] = first + k;
        n += int32_t(~unseen >> k & 1u);  // written always, counted only when seen
    }
    return n;
}

// The plain test for the items from first on, after the whole groups.
inline int32_t keepSeenTail(const Vertex* const* points, int32_t first, int32_t count, const SpriteBounds& b,
                            int32_t* kept, int32_t n) {
    for (int32_t i = first; i < count; ++i)
        if (!spriteSurelyUnseen(points[i]->position, b)) kept[n++] = i;
    return n;
}

}  // namespace

int32_t seenSpritesSse2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    const __m128d width = _mm_set1_pd(b.width), columns = _mm_set1_pd(b.columnLimit);
    const __m128d rows = _mm_set1_pd(b.rowLimit), nearest = _mm_set1_pd(b.nearest);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int32_t n = 0, i = 0;
    // Four sprites a step, two to a register.
    for (; i + 4 <= count; i += 4) {
        uint32_t unseen = 0;
        for (int h = 0; h < 2; ++h) {
            const Vector& p = points[i + 2 * h]->position;
            const Vector& q = points[i + 2 * h + 1]->position;
            const __m128d x = _mm_setr_pd(p.x, q.x), y = _mm_setr_pd(p.y, q.y), z = _mm_setr_pd(p.z, q.z);
            const __m128d ax = _mm_and_pd(_mm_mul_pd(x, width), magnitude);
            const __m128d ay = _mm_and_pd(_mm_mul_pd(y, width), magnitude);
            const __m128d out = _mm_or_pd(_mm_cmplt_pd(z, nearest),
                                          _mm_or_pd(_mm_cmpge_pd(ax, _mm_mul_pd(columns, z)),
                                                    _mm_cmpge_pd(ay, _mm_mul_pd(rows, z))));
            unseen |= uint32_t(_mm_movemask_pd(out)) << (2 * h);
        }
        n = keepClear(kept, n, i, unseen, 4);
    }
    return keepSeenTail(points, i, count, b, kept, n);
}

#ifdef VT_LANES_AVX2
__attribute__((target("avx2"))) int32_t seenSpritesAvx2(const Vertex* const* points, int32_t count,
                                                        const SpriteBounds& b, int32_t* kept) {
    const __m256d width = _mm256_set1_pd(b.width), columns = _mm256_set1_pd(b.columnLimit);
    const __m256d rows = _mm256_set1_pd(b.rowLimit), nearest = _mm256_set1_pd(b.nearest);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int32_t n = 0, i = 0;
    // Eight sprites a step, four to a register.
    for (; i + 8 <= count; i += 8) {
        uint32_t unseen = 0;
        for (int h = 0; h < 2; ++h) {
            const Vector& p0 = points[i + 4 * h]->position;
            const Vector& p1 = points[i + 4 * h + 1]->position;
            const Vector& p2 = points[i + 4 * h + 2]->position;
            const Vector& p3 = points[i + 4 * h + 3]->position;
            const __m256d x = _mm256_setr_pd(p0.x, p1.x, p2.x, p3.x);
            const __m256d y = _mm256_setr_pd(p0.y, p1.y, p2.y, p3.y);
            const __m256d z = _mm256_setr_pd(p0.z, p1.z, p2.z, p3.z);
            const __m256d ax = _mm256_and_pd(_mm256_mul_pd(x, width), magnitude);
            const __m256d ay = _mm256_and_pd(_mm256_mul_pd(y, width), magnitude);
            const __m256d out =
                _mm256_or_pd(_mm256_cmp_pd(z, nearest, _CMP_LT_OQ),
                             _mm256_or_pd(_mm256_cmp_pd(ax, _mm256_mul_pd(columns, z), _CMP_GE_OQ),
                                          _mm256_cmp_pd(ay, _mm256_mul_pd(rows, z), _CMP_GE_OQ)));
            unseen |= uint32_t(_mm256_movemask_pd(out)) << (4 * h);
        }
        n = keepClear(kept, n, i, unseen, 8);
    }
    return keepSeenTail(points, i, count, b, kept, n);
}
#else
int32_t seenSpritesAvx2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    return seenSpritesSse2(points, count, b, kept);
}
#endif

int32_t seenSprites(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    return pixelops::activeRowPath() == pixelops::RowPath::Avx2 ? seenSpritesAvx2(points, count, b, kept)
                                                                : seenSpritesSse2(points, count, b, kept);
}

}  // namespace lanes
