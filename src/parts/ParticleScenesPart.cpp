#include "parts/ParticleScenesPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/MathConstants.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "lightwave/LwsLoader.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"

namespace {

const char* const kSceneFiles[ParticleScenesPart::kSceneCount] = {
    "part2/bollscene1.lws", "part2/bollscene2.lws", "part2/bollscene3.lws"};

// The first scene's keys were laid out at 40 frames a second; the other two keep the scene
// default of 25.
constexpr int32_t kFirstSceneFps = 40;

constexpr int32_t kSpriteImageSize = 64;
constexpr uint32_t kWhite = 0x00FFFFFFu;

// Sprite sizes are fractions of the screen width at camera depth 1.
constexpr double kKnotSprite = 0.94;
constexpr double kGreenSmallSprite = 1.52;
constexpr double kBlueSprite = 2.7;
constexpr double kGreenLargeSprite = 3.5;

// The knot's parameter runs once round the circle in steps of pi / 300, in double precision:
// exactly 600 points.
constexpr double kKnotStep = 0.010471975511965976;

// The random shells, in the order their points are drawn from the random generator.
enum Shell { kBlue, kGreenSmall, kGreenLarge };
struct ShellLayer {
    Shell system;
    int32_t count;
    double radius;
};
constexpr ShellLayer kShellLayers[] = {
    {kBlue, 200, 22.0},        {kGreenSmall, 100, 14.0},  {kGreenSmall, 100, 18.0},
    {kBlue, 100, 22.0},        {kGreenLarge, 700, 100.0}, {kGreenLarge, 800, 160.0},
    {kGreenLarge, 200, 220.0}, {kGreenLarge, 500, 240.0}, {kGreenLarge, 1200, 280.0},
};

constexpr size_t shellPointTotal() {
    size_t n = 0;
    for (const ShellLayer& layer : kShellLayers) n += size_t(layer.count);
    return n;
}

// The flash starts white and gives the picture back over four seconds; the swell holds the
// knot at twice its size for one second, then shrinks it by 0.3 a second in x and 0.4 in y
// and z.
constexpr float kFlashSeconds = 4.0f;
constexpr float kSwellSeconds = 1.0f;
constexpr double kSwellScale = 2.0;

}  // namespace

ParticleScenesPart::ParticleScenesPart() = default;

Vector ParticleScenesPart::shellPoint(int32_t dx, int32_t dy, int32_t dz, double radius) {
    Vector p(dx, dy, dz);
    if (dx == 0 && dy == 0 && dz == 0) return p;
    return p.normalise() * radius;
}

bool ParticleScenesPart::isSharedSystem(const KeyframedObject* o) const {
    return std::find(std::begin(sharedSystems_), std::end(sharedSystems_), o) != std::end(sharedSystems_);
}

void ParticleScenesPart::deleteObject(KeyframedObject* o) {
    if (!isSharedSystem(o)) {
        delete o;  // a mesh of this scene's file
        return;
    }
    // The first scene takes each shared system with it; later scenes find it already gone.
    for (std::unique_ptr<ParticleSystem>* system : {&knot_, &greenSmall_, &blue_, &greenLarge_}) {
        if (o == system->get()) system->reset();
    }
}

// The scene builder makes one key per channel and record and never frees them (channels only
// point at their keys); these scenes are this part's alone, so their keys go with them.
void ParticleScenesPart::releaseKeys(Scene* scene) const {
    auto release = [](const keyVector& channel) {
        const KeyList* keys = channel.keyList();
        for (int32_t i = 0; keys && i < keys->count(); ++i) delete keys->get(i);
    };
    for (int32_t j = 0; j < scene->objectCount(); ++j) {
        const KeyframedObject* o = scene->object(j);
        if (isSharedSystem(o)) continue;  // keyless, and gone after the first scene
        release(o->position);
        release(o->rotation);
        release(o->scale);
    }
    for (int32_t c = 0; c < Scene::cameraCount; ++c) {
        release(scene->camera(c)->position);
        release(scene->camera(c)->rotation);
    }
}

ParticleScenesPart::~ParticleScenesPart() {
    for (Scene*& scene : scenes_) {
        if (!scene) continue;
        releaseKeys(scene);
        std::printf("deallocating a sex scene \n");
        for (int32_t j = 0; j < scene->objectCount(); ++j) {
            std::printf("deleting object %i \n", j);
            deleteObject(scene->object(j));
        }
        delete scene;
        scene = nullptr;
    }
    driver_.reset();
    std::printf("deallocated part2 \n");
}

void ParticleScenesPart::loadSprites() {
    VOR_ImageFactory factory;
    std::unique_ptr<Bitmap>* sprites[] = {&purpleSprite_, &greenSprite_, &blueSprite_};
    const char* files[] = {"part2/purpfla64.pcx", "part2/grfla32.pcx", "part2/bluefla32.pcx"};
    for (int i = 0; i < 3; ++i) {
        sprites[i]->reset(new Bitmap(kSpriteImageSize, kSpriteImageSize));
        // A picture that fails to load leaves black, which adds nothing, rather than garbage.
        std::fill_n((*sprites[i])->pixels, kSpriteImageSize * kSpriteImageSize, 0u);
        factory.loadInto(sprites[i]->get(), files[i], kSpriteImageSize, kSpriteImageSize, false);
    }
    std::printf("loaded images ok \n");
}

void ParticleScenesPart::fillKnot() {
    // A (2, 3) torus knot: twice round the z axis while it winds three times through the tube.
    // The points are added once they are all made: the vector no longer moves them then.
    knotPoints_.reserve(kKnotPoints);
    for (double s = 0.0; s < kTwoPi; s += kKnotStep) {
        const double e = 1.0 + 0.3 * std::cos(3.0 * s);
        knotPoints_.emplace_back(6.0 * e * std::cos(2.0 * s), 6.0 * e * std::sin(2.0 * s),
                                 3.84 * std::sin(3.0 * s));
    }
    for (Vector& p : knotPoints_) knot_->addPoint(&p);
}

void ParticleScenesPart::addShell(ParticleSystem* system, int32_t count, double radius) {
    for (int32_t i = 0; i < count && shellPointsUsed_ < shellPoints_.size(); ++i) {
        int32_t r[6];
        for (int32_t& n : r) n = randomNumber();
        Vector& p = shellPoints_[shellPointsUsed_++];
        p = shellPoint(r[4] - r[5], r[2] - r[3], r[0] - r[1], radius);
        system->addPoint(&p);
    }
}

void ParticleScenesPart::init(Bitmap* frame) {
    actionTable_.reset(new ActionTable());
    actions = actionTable_.get();
    actions->setActionName(kCamera1, "CAMERA1");
    actions->setActionName(kCamera2, "CAMERA2");
    actions->setActionName(kCamera3, "CAMERA3");
    actions->setActionName(kCamera4, "CAMERA4");
    actions->setActionName(kFlashWhite, "FLASHWHITE");
    actions->setActionName(kBiggerTorus, "BIGGERTORUS");
    actions->load("part2/part2.snc");

    flash_.reset(new Bitmap(frame->width, frame->height));
    std::fill_n(flash_->pixels, size_t(frame->width) * size_t(frame->height), kWhite);

    driver_.reset(new NewRenderDriver(frame));

    loadSprites();
    // The flares are loaded once and never drawn into.
    driver_->keepSpriteBlocks();
    knot_.reset(new ParticleSystem(purpleSprite_.get(), kKnotSprite, kKnotSprite));
    greenSmall_.reset(new ParticleSystem(greenSprite_.get(), kGreenSmallSprite, kGreenSmallSprite));
    blue_.reset(new ParticleSystem(blueSprite_.get(), kBlueSprite, kBlueSprite));
    greenLarge_.reset(new ParticleSystem(greenSprite_.get(), kGreenLargeSprite, kGreenLargeSprite));

    sharedSystems_[0] = knot_.get();
    sharedSystems_[1] = greenSmall_.get();
    sharedSystems_[2] = blue_.get();
    sharedSystems_[3] = greenLarge_.get();

    fillKnot();

    std::unique_ptr<LwsLoader> loaders[kSceneCount];
    for (int32_t i = 0; i < kSceneCount; ++i) {
        loaders[i].reset(new LwsLoader(4, 4));
        loaders[i]->load(kSceneFiles[i]);
        scenes_[i] = loaders[i]->buildScene();
    }
    scenes_[0]->setFramesPerSecond(kFirstSceneFps);

    shellPoints_.assign(shellPointTotal(), Vector());
    ParticleSystem* shells[] = {blue_.get(), greenSmall_.get(), greenLarge_.get()};
    for (const ShellLayer& layer : kShellLayers) addShell(shells[layer.system], layer.count, layer.radius);

    // After each scene's meshes, so the flares are drawn over the balls in every scene.
    for (Scene* scene : scenes_) {
        scene->addObject(blue_.get());
        scene->addObject(greenSmall_.get());
        scene->addObject(knot_.get());
        scene->addObject(greenLarge_.get());
    }

    setName("PARTICLE ORGY");
    for (auto& loader : loaders) loader.reset();
}

void ParticleScenesPart::render(Bitmap* target, float t) {
    const float l = t - start;
    state_.localTime = l;

    std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), 0u);

    // The knot has no keys: the scene leaves its channels alone and uses these values.
    knot_->rotation.setValue(Vector(1.4 * l, 1.3 * l, 1.5 * l));
    scenes_[state_.scene]->render(target, driver_.get(), l - state_.switchTime);

    if (state_.eventSeen) {
        const float sinceFlash = l - float(state_.flashTime);
        if (sinceFlash < kFlashSeconds) target->crossFade(*target, *flash_, int32_t(63.0f * sinceFlash));
        if (l - float(state_.swellTime) < kSwellSeconds)
            knot_->scale.setValue(Vector(kSwellScale, kSwellScale, kSwellScale));
    }

    // The shrink runs until the first frame at which x is back at 1 or below; y and z shrink
    // faster, so the knot settles a little flattened.
    const float sinceSwell = l - float(state_.swellTime);
    if (sinceSwell >= kSwellSeconds && knot_->scale.getValue().x > 1.0) {
        const float d = sinceSwell - kSwellSeconds;
        knot_->scale.setValue(Vector(kSwellScale - 0.3 * d, kSwellScale - 0.4 * d, kSwellScale - 0.4 * d));
    }
}

void ParticleScenesPart::onAction(int action) {
    state_.eventSeen = true;
    switch (action) {
        case kCamera1:
        case kCamera2:
        case kCamera3:
            state_.scene = action;
            state_.switchTime = state_.localTime;
            break;
        case kFlashWhite: state_.flashTime = int32_t(state_.localTime); break;
        case kBiggerTorus: state_.swellTime = int32_t(state_.localTime); break;
        default: break;  // CAMERA4 is only an event
    }
}
