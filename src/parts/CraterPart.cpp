#include "parts/CraterPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/MathConstants.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"

namespace {

// Beyond the crater's rim (r^2 = 2500) the plain lies at -23 sin 5, where the rings end.
constexpr float kRimSquared = 2500.0f;

// The flare ring: points 35 units from the centre, a tenth of a turn apart (the step is
// accumulated in single precision, which still stops after ten points).
constexpr double kFlareRadius = 35.0;
constexpr float kFlareStep = 0.62831855f;
constexpr double kFlareSprite = 16.7;
constexpr int32_t kFlareImageSize = 256;

constexpr double kBullScale = 8.2;
constexpr double kBullHeight = 50.0;

// Besides the scene's own clear every 16 renders of any scene, this part clears its depth
// every 128 of its own renders.
constexpr int32_t kDepthClearPeriod = 128;

// The bull and the flares join the scene once u = 2 l has passed this.
constexpr float kJoinAt = 5.0f;

}  // namespace

double CraterHeight::heightAt(float x, float z) {
    const float r2 = x * x + z * z;
    if (r2 < kRimSquared) return -(std::sin(0.002 * r2) * (0.006 * r2 + 8.0));
    return -23.0 * std::sin(5.0);
}

CraterPart::CraterPart() = default;

void CraterPart::deleteObject(KeyframedObject* o) {
    if (o == landscape_.get()) landscape_.reset();
    else if (o == clouds_.get()) clouds_.reset();
    else if (o == bull_.get()) bull_.reset();
    else if (o == flares_.get()) flares_.reset();
}

CraterPart::~CraterPart() {
    std::printf("deallocating a sex scene \n");
    const int32_t objects = scene_ ? scene_->objectCount() : 0;
    for (int32_t j = 0; j < objects; ++j) {
        std::printf("deleting object %i \n", j);
        deleteObject(scene_->object(j));
    }
    scene_.reset();
    driver_.reset();
    // What never joined the scene (the part ended before 2.5 s) goes too, and the flare picture.
    bull_.reset();
    flares_.reset();
    flareImage_.reset();
    std::printf("deallocated part3 \n");
}

void CraterPart::init(Bitmap* frame) {
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();
    actions->setActionName(kCamera1, "CAMERA1");
    actions->setActionName(kCamera2, "CAMERA2");
    actions->setActionName(kFlyAway, "FLYAWAY");
    actions->load("part3/Sync.snc");

    flatHeight_.reset(new ConstantHeight(0.0));
    GridParameters cloudGrid;
    cloudGrid.orientation = 1;
    cloudGrid.size = Vector(170.0, 170.0, 170.0);
    cloudGrid.resolution = Vector(4.0, 4.0, 4.0);
    cloudGrid.image = "part3/moln2.jpg";
    cloudGrid.heightFunction = flatHeight_.get();
    clouds_.reset(buildTexturedGrid(cloudGrid));

    // 16 x 16 points: a ground grid has no use for the middle resolution.
    GridParameters landGrid;
    landGrid.orientation = 1;
    landGrid.size = Vector(185.0, 185.0, 185.0);
    landGrid.resolution = Vector(16.0, 18.0, 16.0);
    landGrid.image = "part3/land.pcx";
    landGrid.heightFunction = &craterHeight_;
    landscape_.reset(buildTexturedGrid(landGrid));

    VOR_ImageFactory factory;
    flareImage_.reset(new Bitmap(kFlareImageSize, kFlareImageSize));
    std::fill_n(flareImage_->pixels, kFlareImageSize * kFlareImageSize, 0u);
    factory.loadInto(flareImage_.get(), "part3/partFlare.jpg", kFlareImageSize, kFlareImageSize, false);

    flares_.reset(new ParticleSystem(flareImage_.get(), kFlareSprite, kFlareSprite));
    int32_t n = 0;
    for (float s = 0.0f; s < kTwoPi && n < kFlareCapacity; s += kFlareStep, ++n) {
        flarePoints_[n].set(kFlareRadius * std::cos(double(s)), 0.0, kFlareRadius * std::sin(double(s)));
        flares_->addPoint(&flarePoints_[n]);
    }
    flares_->position.setValue(Vector(0.0, kBullHeight, 0.0));

    scene_.reset(new Scene());

    bull_.reset(loadBumpEnvironmentObject("part2/bumpbull.lwo", "part3/moln.pcx", "part3/fong.pcx"));
    bull_->scale.setValue(Vector(kBullScale, kBullScale, kBullScale));
    bull_->position.setValue(Vector(0.0, kBullHeight, 0.0));
    bull_->rotation.setValue(Vector(0.0, kHalfPi, 0.0));

    scene_->addObject(landscape_.get());
    scene_->addObject(clouds_.get());

    // Through the polygons rather than the builder's one surface: the sheet stays additive
    // however the builder shares its surfaces out.
    for (int32_t i = 0; i < clouds_->polygonCount(); ++i) {
        PolygonSurface* surface = clouds_->polygon(i)->surface();
        if (surface) surface->blendFlags |= kBlendedBit | kBlendAdditive;
    }
    clouds_->position.setValue(Vector(20.0, 10.0, 0.0));

    driver_.reset(new NewRenderDriver(frame));
    state_.cameraMode = 0;
}

void CraterPart::placeCameraGliding(float l, float u, float t) {
    float h, m, p;
    if (!state_.flyAway) {
        // Before the part's start (the picture transition draws it then) u is negative: the
        // glide's height keeps its starting swing rather than take the root of a negative
        // number, which would put the camera nowhere and leave the transition blending to black.
        h = float(40.0 * std::sin(std::sqrt(std::max(0.0, u / 2.0))) + u + 25.0);
        m = float(-10.0 * u);
        p = float(kHalfPi - 0.1 * u);
    } else {
        // The glide freezes at the action's moment; the camera only sways back and forth along
        // z while the landscape swings under it and the bull spins.
        const float T = state_.actionTime;
        const float a = l - T;
        h = float(40.0 * std::sin(std::sqrt(std::max(0.0, double(T)))) + 2.0 * T + 25.0);
        m = float(60.0 - 20.0 * T - 80.0 * std::sin(1.4 * a));
        p = float(kHalfPi - 0.2 * T);
        landscape_->rotation.setValue(Vector(0.0, kHalfPi * std::sin(2.0 * a), 0.0));
        bull_->rotation.setValue(Vector(0.0, 0.0, 4.0 * t));
    }
    scene_->setCameraRotation(p, 0.0, 0.0);
    scene_->setCameraPosition(0.0, h, m);
}

void CraterPart::placeCameraOrbiting(float l, float u) {
    const float a = l - state_.actionTime;
    scene_->setCameraRotation(0.4, -1.1 * a - kHalfPi, 0.0);
    bull_->rotation.setValue(Vector(0.0, u, 0.0));
    // The orbit widens and the camera climbs with a^4, and the bull rises with a^8.
    const float q = a * a * a * a;
    const double r = 120.0 * (std::sin(0.08 * a) + 1.0);
    scene_->setCameraPosition(r * std::cos(1.1 * a), 0.04 * q + 70.0, r * std::sin(1.1 * a));
    bull_->position.setValue(Vector(0.0, 0.000006 * q * q + kBullHeight, 0.0));
}

void CraterPart::render(Bitmap* target, float t) {
    std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), 0u);

    if (++state_.renderCount % kDepthClearPeriod == 0) driver_->clearDepth();

    const float l = t - start;
    state_.localTime = l;
    const float u = 2.0f * l;

    // Drawn after the landscape and the clouds, so they join the end of the scene.
    if (u > kJoinAt && !state_.objectsAdded) {
        scene_->addObject(bull_.get());
        scene_->addObject(flares_.get());
        state_.objectsAdded = true;
    }
    if (u > 9.0f && u < 17.0f) bull_->position.setValue(Vector(0.0, kBullHeight + 0.2 * (u - 9.0f), 0.0));

    // The ring sinks and shrinks; past l = 20 the scale is negative and the ring comes out
    // mirrored, growing again.
    const double flareScale = 5.0 - 0.25 * l;
    flares_->scale.setValue(Vector(flareScale, flareScale, flareScale));
    flares_->position.setValue(Vector(0.0, 90.0 - 4.0 * l, 0.0));

    if (state_.cameraMode == 0) placeCameraGliding(l, u, t);
    else placeCameraOrbiting(l, u);

    scene_->render(target, driver_.get(), t);
}

void CraterPart::onAction(int action) {
    state_.actionTime = state_.localTime;
    if (action == kCamera1 || action == kCamera2) state_.cameraMode = action;
    else if (action == kFlyAway) state_.flyAway = true;
}
