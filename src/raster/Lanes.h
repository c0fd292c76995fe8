#pragma once
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include "core/PixelOps.h"
#include "engine/TriangleRun.h"
#include "engine/Vertex.h"
#include "raster/TriangleRaster.h"

// Tests the raster makes for many items before any of them is drawn, several to a register:
// each lane does the very operations the plain form does for its item, in the same order, so
// the two give the same answer for every input, NaN and infinities included. The plain form is
// the reference; the SSE2 form is the x86-64 baseline and the AVX2 form is taken where the row
// operations run on AVX2 (core/PixelOps.h picks it at run time, and tests and tools may choose).
namespace lanes {

// The sprite filler's early test: a sprite at camera-space p is surely not drawn when it is
// nearer than nearest (behind the camera included), or when a product shows its centre a
// column or row past an edge: |x W| >= columnLimit z or |y W| >= rowLimit z. A NaN never makes
// a sprite unseen here (every comparison with it is false): the filler's exact path decides.
struct SpriteBounds {
    double width;        // the target's width W
    double columnLimit;  // (W >> 1) + 2
    double rowLimit;     // (H >> 1) + 2
    double nearest;
};

inline bool spriteSurelyUnseen(const Vector& p, const SpriteBounds& b) {
    return p.z < b.nearest || std::fabs(p.x * b.width) >= b.columnLimit * p.z ||
           std::fabs(p.y * b.width) >= b.rowLimit * p.z;
}

// The indices i in [0, count) of the points whose sprites may be seen, in order, into kept;
// returns how many. Each form gives the same list.
int32_t seenSpritesReference(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
int32_t seenSpritesSse2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
int32_t seenSpritesAvx2(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);
// The form of the active row path.
int32_t seenSprites(const Vertex* const* points, int32_t count, const SpriteBounds& b, int32_t* kept);

// Triangle set-up for a run (engine/TriangleRun.h): for each triangle, the comparisons its
// vertex order is looked up from (rowComparisons, raster/TriangleRaster.h), or kOffTarget when
// the fill would leave it at once because it lies wholly above, below, left or right of a
// width x height target. The fill takes the rows and 16.16 columns of its corners for that test;
// here the column tests are made on the product x * 65536 that the column truncates: the column
// is negative exactly when the product is -1 or less, and at least width << 16 exactly when the
// product is at least that (the truncation is toward zero, the saturation far beyond both).
constexpr uint8_t kOffTarget = 0xFF;

inline uint8_t triangleSetUp(const ProjectedPoint* p, const int32_t* c, int32_t width, int32_t height) {
    const double y[3] = {p[c[0]].y, p[c[1]].y, p[c[2]].y};
    const double edge = double(width) * 65536.0;
    bool above = true, below = true, left = true, right = true;
    for (int k = 0; k < 3; ++k) {
        const int32_t row = p[c[k]].row;
        const double fixed = p[c[k]].x * 65536.0;
        above = above && row <= 0;
        below = below && row >= height;
        left = left && fixed <= -1.0;
        right = right && fixed >= edge;
    }
    return above || below || left || right ? kOffTarget : uint8_t(rowComparisons(y));
}

// Flat shading's cosines: cosine[k] = -dot(d, n / |n|) for the count directions d and normals
// n given as arrays of x, y and z, in the scalar order (the length's square root, the three
// divisions, the dot product's sum left to right). The square roots and divisions of the lanes
// are independent, so they overlap; a wider register overlaps more of them.
inline double negatedUnitCosine(double nx, double ny, double nz, double dx, double dy, double dz) {
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return -(dx * (nx / length) + dy * (ny / length) + dz * (nz / length));
}
void negatedUnitCosinesReference(double* cosine, const double* nx, const double* ny, const double* nz,
                                 const double* dx, const double* dy, const double* dz, int32_t count);
void negatedUnitCosinesSse2(double* cosine, const double* nx, const double* ny, const double* nz,
                            const double* dx, const double* dy, const double* dz, int32_t count);
void negatedUnitCosinesAvx2(double* cosine, const double* nx, const double* ny, const double* nz,
                            const double* dx, const double* dy, const double* dz, int32_t count);
void negatedUnitCosines(double* cosine, const double* nx, const double* ny, const double* nz, const double* dx,
                        const double* dy, const double* dz, int32_t count);

// out[i] = points[i]->position - from, normalised as Vector::normalise does it (w = 1; a point
// on from gives NaN), for i in [0, count). Each form gives the same bits.
void unitDirectionsReference(const Vertex* const* points, int32_t count, const Vector& from, Vector* out);
void unitDirectionsSse2(const Vertex* const* points, int32_t count, const Vector& from, Vector* out);
void unitDirectionsAvx2(const Vertex* const* points, int32_t count, const Vector& from, Vector* out);
void unitDirections(const Vertex* const* points, int32_t count, const Vector& from, Vector* out);

// out[t] for each triangle t of the run; each form gives the same bytes.
void triangleSetUpReference(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out);
void triangleSetUpSse2(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out);
void triangleSetUpAvx2(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out);
void triangleSetUp(const TriangleRun& run, int32_t width, int32_t height, uint8_t* out);

// std::trunc for a texture coordinate, without the library call: a float of magnitude 2^23 or
// more (or infinite, or NaN) is already whole; below that the round trip through int32 drops the
// fraction, and copysign keeps the sign of a zero result as trunc does (-0.5 gives -0).
inline float wholePart(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;
    return std::copysign(static_cast<float>(static_cast<int32_t>(x)), x);
}

// std::trunc of six floats (three corners' texture coordinates, u and v), four to a register,
// bit for bit wholePart's: the int32 round trip and the sign of x
// below 2^23 in magnitude, x itself at or above it and for NaN (an ordered compare fails).
inline __m128 wholeParts(__m128 x) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(8388608.0f));
    const __m128 cut = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 withSign = _mm_or_ps(_mm_andnot_ps(sign, cut), _mm_and_ps(sign, x));
    return _mm_or_ps(_mm_and_ps(small, withSign), _mm_andnot_ps(small, x));
}
inline void wholeCoords(const float* in, float* out) {
    _mm_storeu_ps(out, wholeParts(_mm_loadu_ps(in)));
    const __m128 last = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + 4)));
    _mm_store_sd(reinterpret_cast<double*>(out + 4), _mm_castps_pd(wholeParts(last)));
}

}  // namespace lanes
