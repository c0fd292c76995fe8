#include "parts/TitlePart.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "runtime/Rotozoomer.h"
#include "script/ActionTable.h"

const float TitlePart::kLetterEnd[kLetterCount][3] = {
    {-5.6f, 0.32f, 0.0f}, {-4.0f, 0.0f, 0.0f}, {-2.2f, -0.32f, 0.0f}, {-0.6f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f},
    {1.8f, 0.1f, 0.0f},   {3.0f, -0.1f, 0.0f}, {4.2f, 0.0f, 0.0f},    {5.6f, 0.0f, 0.0f},
};

namespace {

const RotozoomerParameters kRotoMap = {"part1/rotomap.pcx"};

// Letters are 64 x 64 pictures drawn three units wide: about 102 pixels at their resting depth
// of 15. The flare picture is 256 x 256 and drawn seven units wide.
constexpr int kLetterSize = 64;
constexpr double kLetterSprite = 3.0;
constexpr int kFlareSize = 256;
constexpr double kFlareSprite = 7.0;

constexpr float kStartSpread = 6.2f;
constexpr float kStartDepth = -30.0f;
constexpr double kCameraDepth = -15.0;

// The presents picture: a 512 x 64 strip across the middle of the 256-row frame.
constexpr int kPresentsWidth = 512;
constexpr int kPresentsHeight = 64;
constexpr int kPresentsRow = 96;
constexpr float kPresentsFrom = 8.0f;
constexpr float kPresentsUntil = 12.0f;

// The ring's points sit a fifth of a turn apart.
constexpr float kFlareSpacing = 1.2566371f;

// How far along its way from start to end a letter is at flight parameter s: 0 before the
// flight, s during it, and after arrival a bounce back towards the start by up to 6 % of the
// way that repeats every pi/16 of s and dies away with s^8.
float flightFraction(float s) {
    if (s < 0.0f) return 0.0f;
    if (s <= 1.0f) return s;
    const float s2 = s * s;
    const float s4 = s2 * s2;
    return 1.0f - std::fabs(std::sin(16.0f * (s - 1.0f))) * 0.06f / (s4 * s4);
}

}  // namespace

TitlePart::TitlePart() = default;

TitlePart::~TitlePart() {
    for (auto& image : letterImages_) image.reset();
    std::printf("deallocating a sex scene \n");
    const int32_t objects = scene_ ? scene_->objectCount() : 0;
    for (int32_t j = 0; j < objects; ++j) {
        std::printf("deleting object %i \n", j);
        if (j < kLetterCount) letters_[j].reset();
        else flare_.reset();
    }
    flareImage_.reset();
    driver_.reset();
    std::printf("deallocated part1 \n");
}

void TitlePart::init(Bitmap* frame) {
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();
    roto1_.reset(new Rotozoomer(&kRotoMap));
    roto2_.reset(new Rotozoomer(&kRotoMap));
    scene_.reset(new Scene());
    VOR_ImageFactory factory;

    for (int i = 0; i < kLetterCount; ++i) {
        const float* end = kLetterEnd[i];
        letterStart_[i].set(end[0] * kStartSpread, end[1], kStartDepth);
    }

    for (int i = 0; i < kLetterCount; ++i) {
        letterImages_[i].reset(new Bitmap(kLetterSize, kLetterSize));
        const std::string path = std::string("part1/") + kTitle[i] + ".pcx";
        factory.loadInto(letterImages_[i].get(), path.c_str(), kLetterSize, kLetterSize, false);
        letters_[i].reset(new ParticleSystem(letterImages_[i].get(), kLetterSprite, kLetterSprite));
        letterOrigins_[i].set(0.0, 0.0, 0.0);
        letters_[i]->addPoint(&letterOrigins_[i]);
        scene_->addObject(letters_[i].get());
    }

    flareImage_.reset(new Bitmap(kFlareSize, kFlareSize));
    factory.loadInto(flareImage_.get(), "part1/flare.pcx", kFlareSize, kFlareSize, false);
    flare_.reset(new ParticleSystem(flareImage_.get(), kFlareSprite, kFlareSprite));
    for (Vector& p : flarePoints_) {
        p.set(0.0, 0.0, 0.0);
        flare_->addPoint(&p);
    }
    flare_->position.setValue(Vector(0.0, 0.0, 0.0));
    scene_->addObject(flare_.get());

    presents_.reset(new Bitmap(kPresentsWidth, kPresentsHeight));
    presentsScaled_.reset(new Bitmap(kPresentsWidth, kPresentsHeight));
    factory.loadInto(presents_.get(), "part1/presents.jpg", kPresentsWidth, kPresentsHeight, false);

    driver_.reset(new NewRenderDriver(frame));
}

void TitlePart::placeLetters(float t) {
    // The flight runs on the show's clock, not the part's: s = 0 at t = 17.86 s, 1 at 25 s.
    const float s = 0.14f * t - 2.5f;
    const float d = flightFraction(s);
    for (int i = 0; i < kLetterCount; ++i) {
        const Vector& from = letterStart_[i];
        const float* to = kLetterEnd[i];
        letters_[i]->position.setValue(Vector(from.x + (to[0] - from.x) * d, from.y + (to[1] - from.y) * d,
                                              from.z + (to[2] - from.z) * d));
    }
}

void TitlePart::placeFlares(float t) {
    // The ring's radius and depth both swell and shrink with the show's time; at t = 0 all
    // five flares sit on the origin.
    const double r = std::sin(t / 2.0f);
    const double z = -10.0 * r * std::sin(t);
    float a = 0.0f;  // accumulated in single precision: the flares' angles carry its rounding
    for (Vector& p : flarePoints_) {
        const float angle = t + a;
        p.set(r * std::sin(angle), r * std::cos(angle), z);
        a += kFlareSpacing;
    }
}

void TitlePart::turnRotozoomers(float t) {
    float radius1 = 85.0f * std::sin(0.3f * t) + 90.0f;
    float angle1 = 0.3f * t;
    float radius2 = 50.0f * std::sin(-0.7f * t) + 100.0f;
    float angle2 = 0.2f * t;
    roto1_->setParameter("radius", &radius1);
    roto1_->setParameter("angle", &angle1);
    roto2_->setParameter("radius", &radius2);
    roto2_->setParameter("angle", &angle2);
}

void TitlePart::addPresents(Bitmap* target, int32_t b) {
    const uint32_t weight = uint32_t(b) & 0xFFu;
    const uint32_t* src = presents_->pixels;
    uint32_t* dst = presentsScaled_->pixels;
    const int32_t n = presents_->width * presents_->height;
    for (int32_t i = 0; i < n; ++i) dst[i] = pixelops::scaleRgb(src[i], weight);
    presentsScaled_->blitAdditive(*target, 0, kPresentsRow);
}

void TitlePart::render(Bitmap* target, float t) {
    const float T = t - start;

    placeLetters(t);
    placeFlares(t);
    scene_->setCameraPosition(0.0, 0.0, kCameraDepth);
    turnRotozoomers(t);

    // The first layer overwrites every pixel, so it doubles as the frame's clear.
    roto1_->render(target, t, 0);
    roto2_->render(target, t, 1);
    scene_->render(target, driver_.get(), t);

    if (T >= kPresentsFrom && T <= kPresentsUntil) {
        // Half a sine over the four seconds: 0 at both ends, 255 in the middle.
        const int32_t b = int32_t(255.0 * std::sin((T - kPresentsFrom) * 0.7853981633974483));
        addPresents(target, b);
    }
}
