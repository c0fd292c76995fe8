#include "parts/GreetingsPart.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "lightwave/ObjectBuilders.h"
#include "lightwave/MeshSurfaceObject.h"
#include "parts/ParticleRing.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/MathConstants.h"
#include "core/PixelOps.h"
#include "script/ActionTable.h"

namespace {

// Each angular wave runs three times round the blob.
constexpr int32_t kWavesPerTurn = 3;

// The strip is a sixteenth of the frame wide and 8.59375 frames tall: 32 x 2200 at 512 x 256.
constexpr double kStripWidthOfFrame = 0.0625;
constexpr double kStripHeightOfFrame = 8.59375;
constexpr double kStripPlace = 0.95;  // of the width left free beside it

}  // namespace

ParticleRingParameters GreetingsPart::tunnel(Bitmap* frame) {
    ParticleRingParameters p;
    p.frame = frame;
    p.depthSpan = 180.0f;
    p.ringCount = 60;
    p.spritesPerRing = 24;
    p.image = "Part6/particle.jpg";
    p.radiusBase = 8.0f;
    p.swirlByDepth = 0.03f;
    p.swirlByTime = -2.2f;
    p.depthSpeed = 8.0f;
    p.spin = 0.8f;
    return p;
}

GreetingsPart::GreetingsPart() = default;

// Members go in reverse order: the strip, the ring, the driver, the scene (which only refers
// to the blob), the rest copy, the blob, the action table.
GreetingsPart::~GreetingsPart() = default;

void GreetingsPart::init(Bitmap* frame) {
    // No sync script: the part has no events.
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();

    // The builder leaves the surface's blend flags at 0: the blob is drawn opaque.
    object_.reset(loadEnvironmentMappedObject("part2/gulbull.lwo", "part6/envmap.jpg"));
    const int32_t points = object_->pointCount();
    rest_.reset(new Vertex[size_t(points)]);
    // A point added without a vertex of its own (never so from an object file) keeps its
    // position and a zero normal.
    for (int32_t i = 0; i < points; ++i) {
        const Vertex* local = object_->localVertex(i);
        rest_[i] = local ? *local
                         : Vertex(object_->source(i)->x, object_->source(i)->y, object_->source(i)->z);
    }
    restAngles_.reset(new RestAngles[size_t(points)]);
    for (int32_t i = 0; i < points; ++i) restAngles_[i] = restAnglesOf(rest_[i].position);

    scene_.reset(new Scene());
    scene_->addObject(object_.get());
    driver_.reset(new NewRenderDriver(frame));
    ring_.reset(new ParticleRing(tunnel(frame)));

    const int32_t stripWidth = int32_t(frame->width * kStripWidthOfFrame);
    const int32_t stripHeight = int32_t(frame->height * kStripHeightOfFrame);
    greets_.reset(new Bitmap(stripWidth, stripHeight));
    // Black where the picture does not reach (or does not load): adding it changes nothing.
    std::fill_n(greets_->pixels, size_t(stripWidth) * size_t(stripHeight), 0u);
    VOR_ImageFactory factory;
    factory.loadInto(greets_.get(), "part6/greets.pcx", 32, 2200, true);
}

void GreetingsPart::render(Bitmap* target, float t) {
    const float u = t - start;
    std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), 0u);

    ring_->render(target, float(0.6 * u), 0);

    deform(object_.get(), rest_.get(), restAngles_.get(), u, kWavesPerTurn, kWavesPerTurn, kWavesPerTurn);
    object_->rotation.setValue(Vector(0.0, 0.0, std::sin(0.1 * u) * kTwoPi));
    object_->position.setValue(Vector(10.0 * std::sin(u), 10.0 * std::sin(0.5 * u), 0.0));
    scene_->setCameraPosition(0.0, 0.0, std::cos(0.8 * u) * 60.0 - 100.0);
    scene_->render(target, driver_.get(), u);

    addStrip(target, *greets_, u);
}

GreetingsPart::RestAngles GreetingsPart::restAnglesOf(const Vector& p) {
    return {std::atan2(p.x, p.y), std::atan2(p.y, p.z), std::atan2(p.x, p.z)};
}

namespace {

// The blob's scale at a point: between 1 and 7, so that it swells and shrinks around its loaded
// size while the waves ripple over it.
inline float waveScale(const GreetingsPart::RestAngles& angle, double t, float t3, int32_t a, int32_t b,
                       int32_t c) {
    return float(std::cos(a * angle.xy + t) + std::cos(b * angle.yz + t3 + kPi) +
                 std::sin(c * angle.xz + 2.0 * t) + 4.0);
}

// Point i of the deformed blob at time T from its rest position and wave scale f.
inline Vector deformedPoint(const Vector& rest, float f, double t, float t3) {
    const double x = rest.x;
    const double y = rest.y;
    const double z = rest.z;
    const double g = 0.7 * f;
    return Vector(g * x + x * 2.6 * (0.5 - std::sin(y + t3)),
                  g * y + y * 0.25 * (4.0 - std::sin(0.5 * x + t + kPi)),
                  g * z + z * 2.6 * (0.5 - std::sin(x + t3)));
}

#if defined(__x86_64__) || defined(__i386__)
#define VT_WAVES_AVX2 1
#define VT_AVX2 __attribute__((target("avx2")))

// The wave scale is a float, which needs far less of the three terms than their doubles hold.
// Four points at a time, their terms come from a short sine instead of the library's: the
// argument less its nearest multiple of pi/2 (in two parts, the first exact times any multiple
// up to 2^20), then Taylor series to the r^15 and r^16 terms on |r| <= pi/4, within 1e-15 of the
// library's value where the library itself is within its last bit. A lane keeps the short sum
// only when every double within kSumMargin of it rounds to the same float, so that the
// library's sum, nearer than that, rounds to it too; otherwise (about one point in a hundred,
// and any argument too large or not a number) it takes waveScale. Either way each lane is
// waveScale's float, bit for bit.
constexpr double kSumMargin = 1e-9;
constexpr double kLaneArgumentLimit = 1e5;

VT_AVX2 inline __m256d set(double v) { return _mm256_set1_pd(v); }

// sin(x + n pi/2) of each lane with n = 0 (sine) or 1 (cosine).
VT_AVX2 inline __m256d shortSine(__m256d x, int n) {
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, set(2.0 / kPi)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // pi/2 as 1.57079632673412561417 (33 bits) + 6.07710050650619224932e-11.
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(k, set(1.57079632673412561417e+00))),
                                    _mm256_mul_pd(k, set(6.07710050650619224932e-11)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d sp = set(-1.0 / 1307674368000.0);
    for (double coefficient :
         {1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0})
        sp = _mm256_add_pd(_mm256_mul_pd(sp, r2), set(coefficient));
    const __m256d sine = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r2), sp));
    __m256d cp = set(1.0 / 20922789888000.0);
    for (double coefficient : {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0,
                               -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0})
        cp = _mm256_add_pd(_mm256_mul_pd(cp, r2), set(coefficient));
    const __m256d cosine = _mm256_add_pd(set(1.0), _mm256_mul_pd(r2, cp));
    // The quadrant k + n: odd takes the cosine, 2 and 3 the negated value.
    const __m256i quadrant = _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k)),
                                              _mm256_set1_epi64x(n));
    const __m256d odd = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1)));
    const __m256i negate = _mm256_slli_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(2)), 62);
    return _mm256_xor_pd(_mm256_blendv_pd(sine, cosine, odd), _mm256_castsi256_pd(negate));
}

// waveScale of angles[0 .. 4) into f.
VT_AVX2 void waveScales4(const GreetingsPart::RestAngles* angles, double t, float t3, int32_t a, int32_t b,
                         int32_t c, float* f) {
    const __m256d xy = _mm256_setr_pd(angles[0].xy, angles[1].xy, angles[2].xy, angles[3].xy);
    const __m256d yz = _mm256_setr_pd(angles[0].yz, angles[1].yz, angles[2].yz, angles[3].yz);
    const __m256d xz = _mm256_setr_pd(angles[0].xz, angles[1].xz, angles[2].xz, angles[3].xz);
    // The arguments exactly as waveScale forms them.
    const __m256d first = _mm256_add_pd(_mm256_mul_pd(set(double(a)), xy), set(t));
    const __m256d second = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(set(double(b)), yz), set(double(t3))),
                                         set(kPi));
    const __m256d third = _mm256_add_pd(_mm256_mul_pd(set(double(c)), xz), set(2.0 * t));
    const __m256d sum = _mm256_add_pd(
        _mm256_add_pd(_mm256_add_pd(shortSine(first, 1), shortSine(second, 1)), shortSine(third, 0)),
        set(4.0));
    const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(sum, set(kSumMargin)));
    const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(sum, set(kSumMargin)));
    // Arguments in range: |first|, |second| and |third| at most the limit. (A term that is not a
    // number makes the sum one, which no float check passes.)
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d largest = _mm256_max_pd(
        _mm256_max_pd(_mm256_and_pd(first, absMask), _mm256_and_pd(second, absMask)),
        _mm256_and_pd(third, absMask));
    const int inRange = _mm256_movemask_pd(_mm256_cmp_pd(largest, set(kLaneArgumentLimit), _CMP_LE_OQ));
    const int same = _mm_movemask_ps(_mm_cmpeq_ps(low, high));
    _mm_storeu_ps(f, low);
    for (int k = 0; k < 4; ++k)
        if (!(inRange & same & (1 << k))) f[k] = waveScale(angles[k], t, t3, a, b, c);
}
#endif

}  // namespace

void GreetingsPart::deform(MeshObject* mesh, const Vertex* rest, float T, int32_t a, int32_t b, int32_t c) {
    const int32_t points = mesh->pointCount();
    for (int32_t i = 0; i < points; ++i) {
        const RestAngles angles = restAnglesOf(rest[i].position);
        *mesh->source(i) = deformedPoint(rest[i].position, waveScale(angles, T, 3.0f * T, a, b, c), T,
                                         3.0f * T);
    }
    // The corners are the camera-space points of the last draw, so these normals belong to the
    // shape of the previous frame (the loaded shape before the first draw).
    mesh->computeVertexNormals();
}

void GreetingsPart::deform(MeshObject* mesh, const Vertex* rest, const RestAngles* angles, float T, int32_t a,
                           int32_t b, int32_t c) {
    const int32_t points = mesh->pointCount();
    const float t3 = 3.0f * T;
    int32_t i = 0;
#ifdef VT_WAVES_AVX2
    if (pixelops::activeRowPath() == pixelops::RowPath::Avx2) {
        for (; i + 4 <= points; i += 4) {
            float f[4];
            waveScales4(angles + i, T, t3, a, b, c, f);
            for (int k = 0; k < 4; ++k)
                *mesh->source(i + k) = deformedPoint(rest[i + k].position, f[k], T, t3);
        }
    }
#endif
    for (; i < points; ++i)
        *mesh->source(i) = deformedPoint(rest[i].position, waveScale(angles[i], T, t3, a, b, c), T, t3);
    mesh->computeVertexNormals();
}

void GreetingsPart::addStrip(Bitmap* target, const Bitmap& strip, float u) {
    const int32_t w = strip.width;
    const int32_t h = strip.height;
    const int32_t W = target->width;
    const int32_t H = target->height;
    if (w <= 0 || h <= 0) return;

    const int32_t x0 = int32_t((W - w) * kStripPlace);
    // Only the strip columns that land on the target (all of them unless it is narrower).
    const int32_t first = std::max(0, -x0);
    const int32_t last = std::min(w, W - x0);
    if (first >= last) return;

    // A non-negative remainder, so times before the part's start still name a strip row.
    // fmod of the truncated scroll is exact at any size, where a cast to an integer could
    // overflow; a time that is not a number scrolls nowhere.
    const double scrolled = std::trunc(double(kStripRowsPerSecond * u));
    int32_t row = std::isfinite(scrolled) ? int32_t(std::fmod(scrolled, double(h))) : 0;
    if (row < 0) row += h;
    for (int32_t r = 0; r < H; ++r) {
        const uint32_t* src = strip.pixels + size_t(row) * size_t(w) + first;
        uint32_t* dst = target->pixels + size_t(r) * size_t(W) + x0 + first;
        pixelops::addSaturateRow(dst, src, size_t(last - first));
        if (++row == h) row = 0;
    }
}
