/*
 * Runs four computations over arrays: dropping sprites that are surely unseen, classifying
 * triangles by corner order and by whether they miss the target, negated cosines against
 * normalised vectors, and unit directions from a point. Each has a scalar reference, an SSE2 form
 * and an AVX2 form, and the unsuffixed function picks between the two vector forms by
 * pixelops::activeRowPath. The vector forms work through whole groups and pass what is left to a
 * narrower form, so a count need not be a multiple of the group size. Nothing is kept between
 * calls.
 */
#include "raster/Lanes.h"
#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Functions marked with a target attribute may use AVX instructions although the rest of the file
// is built without them, so they must be called only on a CPU that has them. Where the macro is
// undefined, the Avx2 names forward to the SSE2 forms and callers need no condition of their own.
#define VT_LANES_AVX2 1
#endif

namespace lanes {

namespace {

// Appends the indices first + k of the clear bits k of unseen (of lanes bits).
inline int32_t keepClear(int32_t* kept, int32_t n, int32_t first, uint32_t unseen, int32_t lanes) {
    // There is no branch on the mask: an unseen index is written too, then overwritten by the next
    // one because n did not move. With first 8 and unseen 0101 in binary, 8 and 10 are overwritten
    // or left uncounted, and 9 and 11 are kept. The write lands at kept[n] even for an unseen
    // item, so kept needs room for count entries, not just for the survivors.
    for (int32_t k = 0; k < lanes; ++k) {
        kept[n] = first + k;
        n += int32_t(~unseen >> k & 1u);  // written always, counted only when seen
    }
    return n;
}

// The plain test for the items from first on: the whole of the reference, the tail after the
// lanes' whole groups.
inline int32_t keepSeenTail(const Vertex* const* points, int32_t first, int32_t count, const SpriteBounds& b,
                            int32_t* kept, int32_t n) {
    // Indices are appended in ascending order behind the n already kept, so the result keeps the
    // order of the input.
    for (int32_t i = first; i < count; ++i)
        if (!spriteSurelyUnseen(points[i]->position, b)) kept[n++] = i;
    return n;
}

}  // namespace

int32_t seenSpritesReference(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    return keepSeenTail(points, 0, count, b, kept, 0);
}

int32_t seenSpritesSse2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    const __m128d width = _mm_set1_pd(b.width), columns = _mm_set1_pd(b.columnLimit);
    const __m128d rows = _mm_set1_pd(b.rowLimit), nearest = _mm_set1_pd(b.nearest);
    // All bits but the sign bit: ANDing a double with this gives its absolute value.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int32_t n = 0, i = 0;
    // Four sprites a step, two to a register.
    for (; i + 4 <= count; i += 4) {
        uint32_t unseen = 0;
        for (int h = 0; h < 2; ++h) {
            // The sprites are reached through pointers, so their coordinates are scattered and
            // have to be collected into registers one by one.
            const Vector& p = points[i + 2 * h]->position;
            const Vector& q = points[i + 2 * h + 1]->position;
            const __m128d x = _mm_setr_pd(p.x, q.x), y = _mm_setr_pd(p.y, q.y), z = _mm_setr_pd(p.z, q.z);
            const __m128d ax = _mm_and_pd(_mm_mul_pd(x, width), magnitude);
            const __m128d ay = _mm_and_pd(_mm_mul_pd(y, width), magnitude);
            // A sprite is out when it is nearer than the limit, or when its scaled x or y reaches
            // the limit times z. Multiplying the limit by z avoids a division by z. The
            // comparisons are false for NaN, so a sprite with such a coordinate is kept. The tail
            // uses spriteSurelyUnseen, so the two tests must agree or a sprite's fate would depend
            // on its place in the list.
            const __m128d out = _mm_or_pd(_mm_cmplt_pd(z, nearest),
                                          _mm_or_pd(_mm_cmpge_pd(ax, _mm_mul_pd(columns, z)),
                                                    _mm_cmpge_pd(ay, _mm_mul_pd(rows, z))));
            // The first pair fills bits 0 and 1 and the second bits 2 and 3, so bit k belongs to
            // sprite i + k, as keepClear expects.
            unseen |= uint32_t(_mm_movemask_pd(out)) << (2 * h);
        }
        n = keepClear(kept, n, i, unseen, 4);
    }
    // At most three sprites are left here; with fewer than four in all, this does the whole job.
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
        // Two halves of four bits each make the eight-bit mask: bit k stands for sprite i + k.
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
            // The OQ predicates are ordered, so a NaN compares false and the sprite is kept, as in
            // the SSE2 form.
            const __m256d out =
                _mm256_or_pd(_mm256_cmp_pd(z, nearest, _CMP_LT_OQ),
                             _mm256_or_pd(_mm256_cmp_pd(ax, _mm256_mul_pd(columns, z), _CMP_GE_OQ),
                                          _mm256_cmp_pd(ay, _mm256_mul_pd(rows, z), _CMP_GE_OQ)));
            unseen |= uint32_t(_mm256_movemask_pd(out)) << (4 * h);
        }
        n = keepClear(kept, n, i, unseen, 8);
    }
    // Up to seven sprites are left for the scalar test.
    return keepSeenTail(points, i, count, b, kept, n);
}
#else
int32_t seenSpritesAvx2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    return seenSpritesSse2(points, count, b, kept);
}
#endif

// Writes one byte per triangle: kOffTarget, or the results of its corner comparisons. Triangle t
// takes its three point indices from corners[3 * t] on.
void triangleSetUpReference(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out) {
    for (int32_t t = 0; t < run.count; ++t)
        out[t] = triangleSetUp(run.points, run.corners + 3 * size_t(t), width, height);
}

namespace {

// The bits of the comparisons, lane by lane: lt[b] holds, in bit l, y[i] < y[j] of lane l for
// the pair (i, j) of bit b (VertexOrder::bit).
inline uint8_t comparisonsOfLane(const uint32_t (&lt)[6], int lane) {
    // Turns the masks around, from one word per comparison with a bit per lane to one byte per
    // lane with a bit per comparison. For lane 2, with lt[0] = 0100 and lt[3] = 0110 in binary and
    // the others zero, bits 0 and 3 are set and the result is 9.
    uint32_t bits = 0;
    for (int b = 0; b < 6; ++b) bits |= (lt[b] >> lane & 1u) << b;
    return uint8_t(bits);
}

}  // namespace

// Two triangles to a double register, four to an integer one.
void triangleSetUpSse2(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out) {
    const ProjectedPoint* p = run.points;
    const __m128d scale = _mm_set1_pd(65536.0), minusOne = _mm_set1_pd(-1.0);
    // The x tests are made in 16.16 units without converting to integers. A scaled x of -1 or less
    // truncates to a negative fixed value and so to a column left of 0, while -0.5 truncates to 0
    // and stays in column 0. On the right, a target 320 wide has its edge at 320 * 65536 =
    // 20971520.
    const __m128d edge = _mm_set1_pd(double(width) * 65536.0);
    const __m128i one = _mm_set1_epi32(1), lastRow = _mm_set1_epi32(height - 1);
    int32_t t = 0;
    for (; t + 4 <= run.count; t += 4) {
        const int32_t* c = run.corners + 3 * size_t(t);
        uint32_t lt[6] = {};
        // These start with every lane set and lose a lane as soon as one corner is not beyond that
        // side, so a bit that survives means all three corners are beyond it.
        uint32_t left = 0xF, right = 0xF;
        for (int h = 0; h < 2; ++h) {
            const int32_t* a = c + 6 * h;  // two triangles: a[0..2] and a[3..5]
            __m128d y[3], x[3];
            for (int k = 0; k < 3; ++k) {
                y[k] = _mm_setr_pd(p[a[k]].y, p[a[3 + k]].y);
                x[k] = _mm_mul_pd(_mm_setr_pd(p[a[k]].x, p[a[3 + k]].x), scale);
                // The second term holds ones for the two lanes of the other half, so the AND
                // leaves them alone. In the first half a mask of 01 becomes 1101 in binary and
                // clears only lane 1.
                left &= uint32_t(_mm_movemask_pd(_mm_cmple_pd(x[k], minusOne))) << (2 * h) | (0x3u << (2 - 2 * h));
                right &= uint32_t(_mm_movemask_pd(_mm_cmpge_pd(x[k], edge))) << (2 * h) | (0x3u << (2 - 2 * h));
            }
            // Both directions of each pair are stored because equal heights leave both clear,
            // which one bit could not tell from greater. Heights 5, 9, 9 set the bits for (0, 1)
            // and (0, 2) only; (1, 2) and (2, 1) both stay clear.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (i != j)
                        lt[VertexOrder::bit(i, j)] |= uint32_t(_mm_movemask_pd(_mm_cmplt_pd(y[i], y[j]))) << (2 * h);
        }
        // Rows are 32-bit integers, so all four triangles fit one register and this test runs
        // once, outside the loop over halves. A lane stays set only if all three of its rows are
        // below 1, or all are at least height.
        __m128i above = _mm_set1_epi32(-1), below = _mm_set1_epi32(-1);
        for (int k = 0; k < 3; ++k) {
            // Corner k of four successive triangles, whose indices lie three apart.
            const __m128i row = _mm_setr_epi32(p[c[k]].row, p[c[3 + k]].row, p[c[6 + k]].row, p[c[9 + k]].row);
            above = _mm_and_si128(above, _mm_cmplt_epi32(row, one));
            below = _mm_and_si128(below, _mm_cmpgt_epi32(row, lastRow));
        }
        // One side must hold all three corners: a triangle with one corner to the left and two to
        // the right may still cross the target, and is not marked off.
        const uint32_t off = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(above, below)))) | left | right;
        // A comparison code uses only the low six bits, so it is at most 63 and cannot be mistaken
        // for kOffTarget.
        for (int l = 0; l < 4; ++l) out[t + l] = (off >> l & 1u) ? kOffTarget : comparisonsOfLane(lt, l);
    }
    // The last one to three triangles go through the scalar test, which must give the same codes.
    for (; t < run.count; ++t) out[t] = triangleSetUp(p, run.corners + 3 * size_t(t), width, height);
}

#ifdef VT_LANES_AVX2
// Four triangles to a double register, eight to an integer one.
__attribute__((target("avx2"))) void triangleSetUpAvx2(const TriangleRun& run, int32_t width, int32_t height,
                                                      uint8_t* out) {
    const ProjectedPoint* p = run.points;
    const __m256d scale = _mm256_set1_pd(65536.0), minusOne = _mm256_set1_pd(-1.0);
    const __m256d edge = _mm256_set1_pd(double(width) * 65536.0);
    const __m256i one = _mm256_set1_epi32(1), lastRow = _mm256_set1_epi32(height - 1);
    int32_t t = 0;
    for (; t + 8 <= run.count; t += 8) {
        const int32_t* c = run.corners + 3 * size_t(t);
        // Each lane's comparison bits are gathered in its own 64-bit word, so a lane's code is
        // its low byte (taking them bit by bit out of the six masks cost more than the compares).
        alignas(32) uint64_t codes[8];
        // One bit per triangle, eight in all, cleared as in the SSE2 form.
        uint32_t left = 0xFF, right = 0xFF;
        for (int h = 0; h < 2; ++h) {
            const int32_t* a = c + 12 * h;  // four triangles
            __m256d y[3], x[3];
            for (int k = 0; k < 3; ++k) {
                // Plain loads: a gather costs more than the loads it stands for on the CPUs we
                // measure on (see core/PixelOps.cpp).
                const int32_t i0 = a[k], i1 = a[3 + k], i2 = a[6 + k], i3 = a[9 + k];
                y[k] = _mm256_setr_pd(p[i0].y, p[i1].y, p[i2].y, p[i3].y);
                x[k] = _mm256_mul_pd(_mm256_setr_pd(p[i0].x, p[i1].x, p[i2].x, p[i3].x), scale);
                // Ones for the half not being handled: 0xF0 in the first round and 0x0F in the
                // second.
                const uint32_t others = 0xFu << (4 - 4 * h);
                left &= uint32_t(_mm256_movemask_pd(_mm256_cmp_pd(x[k], minusOne, _CMP_LE_OQ))) << (4 * h) | others;
                right &= uint32_t(_mm256_movemask_pd(_mm256_cmp_pd(x[k], edge, _CMP_GE_OQ))) << (4 * h) | others;
            }
            // A true comparison fills its 64-bit lane with ones, and the AND cuts that down to the
            // single bit of its pair. ORing the six results leaves the finished code in the lane.
            __m256i code = _mm256_setzero_si256();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (i != j)
                        code = _mm256_or_si256(
                            code, _mm256_and_si256(_mm256_castpd_si256(_mm256_cmp_pd(y[i], y[j], _CMP_LT_OQ)),
                                                   _mm256_set1_epi64x(1ll << VertexOrder::bit(i, j))));
            // This store needs the 32-byte alignment of codes. The two rounds write four words
            // each, so the array needs no initial value.
            _mm256_store_si256(reinterpret_cast<__m256i*>(codes + 4 * h), code);
        }
        __m256i above = _mm256_set1_epi32(-1), below = _mm256_set1_epi32(-1);
        for (int k = 0; k < 3; ++k) {
            const __m256i row = _mm256_setr_epi32(p[c[k]].row, p[c[3 + k]].row, p[c[6 + k]].row, p[c[9 + k]].row,
                                                  p[c[12 + k]].row, p[c[15 + k]].row, p[c[18 + k]].row,
                                                  p[c[21 + k]].row);
            // AVX2 compares integers only for equal and greater, so row < 1 is written as 1 > row.
            above = _mm256_and_si256(above, _mm256_cmpgt_epi32(one, row));
            below = _mm256_and_si256(below, _mm256_cmpgt_epi32(row, lastRow));
        }
        const uint32_t off =
            uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(above, below)))) | left | right;
        // An off lane's code becomes kOffTarget (all bits set) whatever its comparisons.
        static_assert(kOffTarget == 0xFF, "an off lane is its code with every bit set");
        // Subtracting the off bit from zero gives 0 or all ones, so a code of 6 stays 6 for a
        // triangle on the target and becomes 0xFF for one off it, without a branch.
        for (int l = 0; l < 8; ++l) out[t + l] = uint8_t(codes[l]) | uint8_t(0u - (off >> l & 1u));
    }
    // Up to seven triangles are left over for the scalar test.
    for (; t < run.count; ++t) out[t] = triangleSetUp(p, run.corners + 3 * size_t(t), width, height);
}
#else
void triangleSetUpAvx2(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out) {
    triangleSetUpSse2(run, width, height, out);
}
#endif

// Takes the vectors as separate x, y and z arrays, all at least count long.
void negatedUnitCosinesReference(double* cosine, const double* nx, const double* ny, const double* nz,
                                 const double* dx, const double* dy, const double* dz, int32_t count) {
    for (int32_t k = 0; k < count; ++k) cosine[k] = negatedUnitCosine(nx[k], ny[k], nz[k], dx[k], dy[k], dz[k]);
}

void negatedUnitCosinesSse2(double* cosine, const double* nx, const double* ny, const double* nz,
                            const double* dx, const double* dy, const double* dz, int32_t count) {
    // Negative zero has only its sign bit set, so the XOR further down negates a value exactly. It
    // also turns 0 into -0, where subtracting from zero would give +0.
    const __m128d sign = _mm_set1_pd(-0.0);
    int32_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d x = _mm_loadu_pd(nx + k), y = _mm_loadu_pd(ny + k), z = _mm_loadu_pd(nz + k);
        // The order of the operations matters for the last bits: x and y are summed before z, and
        // the components are divided by the length before they are multiplied. Dividing the
        // finished dot product once would be cheaper but round differently.
        const __m128d length =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)));
        // Only n is normalised; d is used at the length it has. For n = (0, 0, 2) and d = (0, 0,
        // 1) the length is 2, the dot product is 1 and the stored value is -1. An n of zero length
        // divides 0 by 0 and gives NaN.
        const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(dx + k), _mm_div_pd(x, length)),
                                                  _mm_mul_pd(_mm_loadu_pd(dy + k), _mm_div_pd(y, length))),
                                       _mm_mul_pd(_mm_loadu_pd(dz + k), _mm_div_pd(z, length)));
        _mm_storeu_pd(cosine + k, _mm_xor_pd(dot, sign));
    }
    // At most one element is left; all seven pointers move on together so that they still describe
    // the same element.
    negatedUnitCosinesReference(cosine + k, nx + k, ny + k, nz + k, dx + k, dy + k, dz + k, count - k);
}

#ifdef VT_LANES_AVX2
// Only AVX's arithmetic: no fused multiply-add, whose single rounding would change the bits.
__attribute__((target("avx"))) void negatedUnitCosinesAvx2(double* cosine, const double* nx, const double* ny,
                                                          const double* nz, const double* dx, const double* dy,
                                                          const double* dz, int32_t count) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    int32_t k = 0;
    // Unaligned loads and stores are used throughout, so the arrays need no particular alignment.
    for (; k + 4 <= count; k += 4) {
        const __m256d x = _mm256_loadu_pd(nx + k), y = _mm256_loadu_pd(ny + k), z = _mm256_loadu_pd(nz + k);
        const __m256d length = _mm256_sqrt_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z)));
        const __m256d dot =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(dx + k), _mm256_div_pd(x, length)),
                                        _mm256_mul_pd(_mm256_loadu_pd(dy + k), _mm256_div_pd(y, length))),
                          _mm256_mul_pd(_mm256_loadu_pd(dz + k), _mm256_div_pd(z, length)));
        _mm256_storeu_pd(cosine + k, _mm256_xor_pd(dot, sign));
    }
    // The rest goes to the SSE2 form, which passes on an odd last element: seven elements are done
    // as 4 + 2 + 1.
    negatedUnitCosinesSse2(cosine + k, nx + k, ny + k, nz + k, dx + k, dy + k, dz + k, count - k);
}
#else
void negatedUnitCosinesAvx2(double* cosine, const double* nx, const double* ny, const double* nz,
                            const double* dx, const double* dy, const double* dz, int32_t count) {
    negatedUnitCosinesSse2(cosine, nx, ny, nz, dx, dy, dz, count);
}
#endif

void negatedUnitCosines(double* cosine, const double* nx, const double* ny, const double* nz, const double* dx,
                        const double* dy, const double* dz, int32_t count) {
    // The path is looked up once per call, not per element. AVX2 implies AVX, so this test also
    // covers the function built for AVX alone.
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2)
        negatedUnitCosinesAvx2(cosine, nx, ny, nz, dx, dy, dz, count);
    else
        negatedUnitCosinesSse2(cosine, nx, ny, nz, dx, dy, dz, count);
}

void unitDirectionsReference(const Vertex* const* points, int32_t count, const Vector& from, Vector* out) {
    for (int32_t i = 0; i < count; ++i) {
        // Works on a copy, so the vertex itself is not changed.
        Vector d = points[i]->position - from;
        out[i] = d.normalise();
    }
}

void unitDirectionsSse2(const Vertex* const* points, int32_t count, const Vector& from, Vector* out) {
    const __m128d fx = _mm_set1_pd(from.x), fy = _mm_set1_pd(from.y), fz = _mm_set1_pd(from.z);
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        // Positions are read through pointers while from is the same for the whole run, so only
        // the former are collected anew for each pair.
        const Vector& a = points[i]->position;
        const Vector& b = points[i + 1]->position;
        const __m128d x = _mm_sub_pd(_mm_setr_pd(a.x, b.x), fx), y = _mm_sub_pd(_mm_setr_pd(a.y, b.y), fy),
                      z = _mm_sub_pd(_mm_setr_pd(a.z, b.z), fz);
        const __m128d length =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)));
        // The registers hold one axis each, but out holds whole vectors, so the lanes pass through
        // these arrays to be regrouped. From the origin, the position (3, 4, 0) has length 5 and
        // gives (0.6, 0.8, 0).
        alignas(16) double ux[2], uy[2], uz[2];
        _mm_store_pd(ux, _mm_div_pd(x, length));
        _mm_store_pd(uy, _mm_div_pd(y, length));
        _mm_store_pd(uz, _mm_div_pd(z, length));
        for (int l = 0; l < 2; ++l) out[i + l] = Vector(ux[l], uy[l], uz[l]);
    }
    // One point at most remains; points and out advance by the same i so that results stay beside
    // their points.
    unitDirectionsReference(points + i, count - i, from, out + i);
}

#ifdef VT_LANES_AVX2
// Only AVX's arithmetic: no fused multiply-add, whose single rounding would change the bits.
__attribute__((target("avx"))) void unitDirectionsAvx2(const Vertex* const* points, int32_t count,
                                                      const Vector& from, Vector* out) {
    const __m256d fx = _mm256_set1_pd(from.x), fy = _mm256_set1_pd(from.y), fz = _mm256_set1_pd(from.z);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Vector& a = points[i]->position;
        const Vector& b = points[i + 1]->position;
        const Vector& c = points[i + 2]->position;
        const Vector& d = points[i + 3]->position;
        const __m256d x = _mm256_sub_pd(_mm256_setr_pd(a.x, b.x, c.x, d.x), fx);
        const __m256d y = _mm256_sub_pd(_mm256_setr_pd(a.y, b.y, c.y, d.y), fy);
        const __m256d z = _mm256_sub_pd(_mm256_setr_pd(a.z, b.z, c.z, d.z), fz);
        const __m256d length = _mm256_sqrt_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z)));
        // The aligned stores below require this 32-byte alignment.
        alignas(32) double ux[4], uy[4], uz[4];
        _mm256_store_pd(ux, _mm256_div_pd(x, length));
        _mm256_store_pd(uy, _mm256_div_pd(y, length));
        _mm256_store_pd(uz, _mm256_div_pd(z, length));
        for (int l = 0; l < 4; ++l) out[i + l] = Vector(ux[l], uy[l], uz[l]);
    }
    // Up to three points remain: a pair for the SSE2 form, then a single one for the reference.
    unitDirectionsSse2(points + i, count - i, from, out + i);
}
#else
void unitDirectionsAvx2(const Vertex* const* points, int32_t count, const Vector& from, Vector* out) {
    unitDirectionsSse2(points, count, from, out);
}
#endif

void unitDirections(const Vertex* const* points, int32_t count, const Vector& from, Vector* out) {
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2) unitDirectionsAvx2(points, count, from, out);
    else unitDirectionsSse2(points, count, from, out);
}

// The choice affects speed only as long as the forms agree, so a change to the rules of one must
// be made in the others as well.
void triangleSetUp(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out) {
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2) triangleSetUpAvx2(run, width, height, out);
    else triangleSetUpSse2(run, width, height, out);
}

// Returns how many indices were written to kept; entries past that number may hold leftovers from
// keepClear and mean nothing.
int32_t seenSprites(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept) {
    return pixelops::activeRowPath() == pixelops::RowPath::Avx2 ? seenSpritesAvx2(points, count, b, kept)
                                                                : seenSpritesSse2(points, count, b, kept);
}

}  // namespace lanes
