#include "parts/GreetingsPart.h"

#include <algorithm>
#include <cmath>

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

// Point i of the deformed blob at time T from its rest position and rest angles.
inline Vector deformedPoint(const Vector& rest, const GreetingsPart::RestAngles& angle, double t, float t3,
                            int32_t a, int32_t b, int32_t c) {
    const double x = rest.x;
    const double y = rest.y;
    const double z = rest.z;
    // Between 1 and 7: the blob swells and shrinks around its loaded size while the waves
    // ripple over it.
    const float f = float(std::cos(a * angle.xy + t) + std::cos(b * angle.yz + t3 + kPi) +
                          std::sin(c * angle.xz + 2.0 * t) + 4.0);
    const double g = 0.7 * f;
    return Vector(g * x + x * 2.6 * (0.5 - std::sin(y + t3)),
                  g * y + y * 0.25 * (4.0 - std::sin(0.5 * x + t + kPi)),
                  g * z + z * 2.6 * (0.5 - std::sin(x + t3)));
}

}  // namespace

void GreetingsPart::deform(MeshObject* mesh, const Vertex* rest, float T, int32_t a, int32_t b, int32_t c) {
    const int32_t points = mesh->pointCount();
    for (int32_t i = 0; i < points; ++i)
        *mesh->source(i) = deformedPoint(rest[i].position, restAnglesOf(rest[i].position), T, 3.0f * T, a, b,
                                         c);
    // The corners are the camera-space points of the last draw, so these normals belong to the
    // shape of the previous frame (the loaded shape before the first draw).
    mesh->computeVertexNormals();
}

void GreetingsPart::deform(MeshObject* mesh, const Vertex* rest, const RestAngles* angles, float T, int32_t a,
                           int32_t b, int32_t c) {
    const int32_t points = mesh->pointCount();
    for (int32_t i = 0; i < points; ++i)
        *mesh->source(i) = deformedPoint(rest[i].position, angles[i], T, 3.0f * T, a, b, c);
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
