#pragma once
#include <cstdint>
#include <memory>

#include "engine/Vector.h"
#include "lightwave/ObjectBuilders.h"
#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class KeyframedObject;
class NewRenderDriver;
class ParticleSystem;
class Scene;
class meshSurfaceObject;

// The crater's floor: a bowl that dips and rises in rings out to r^2 = 2500, and a flat plain
// beyond it at the height the rings end on, so the rim has no step.
class CraterHeight : public HeightFunction {
public:
    double heightAt(float x, float z) override;
};

// The bull over the crater (data folder part3): a textured height-field landscape with a
// crater, a flat sheet of additive clouds above it, a bump-mapped bull that rises into view and
// a ring of big additive flares that sinks while it shrinks. The camera follows formulas of
// the part's own time; the music switches it between a glide down into the crater, an orbit
// around the bull, and a glide that freezes and swings the landscape while the bull spins off.
//
// Nothing is keyframed: every object is static and every value is set directly each frame.
class CraterPart : public DemoPart {
public:
    enum Action { kCamera1 = 0, kCamera2 = 1, kFlyAway = 2 };
    static constexpr int32_t kFlareCapacity = 16;

    // What render and onAction share.
    struct State {
        float localTime = 0.0f;   // written by every render
        float actionTime = 0.0f;  // local time of the last action
        int32_t cameraMode = 0;   // 0 glide, 1 orbit
        bool flyAway = false;
        bool objectsAdded = false;  // the bull and the flares have joined the scene
        int32_t renderCount = 0;
    };

    CraterPart();
    ~CraterPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override;

    // What the frame is made of, for inspection after a render.
    const State& state() const { return state_; }
    Scene* scene() const { return scene_.get(); }
    meshSurfaceObject* landscape() const { return landscape_.get(); }
    meshSurfaceObject* clouds() const { return clouds_.get(); }
    meshSurfaceObject* bull() const { return bull_.get(); }
    ParticleSystem* flares() const { return flares_.get(); }
    NewRenderDriver* driver() const { return driver_.get(); }
    const Vector& flarePoint(int32_t i) const { return flarePoints_[i]; }

private:
    void placeCameraGliding(float l, float u, float t);
    void placeCameraOrbiting(float l, float u);
    // Deletes whichever owned object o is.
    void deleteObject(KeyframedObject* o);

    State state_;
    std::unique_ptr<ActionTable> actionTable_;
    CraterHeight craterHeight_;
    std::unique_ptr<HeightFunction> flatHeight_;
    std::unique_ptr<meshSurfaceObject> clouds_;
    std::unique_ptr<meshSurfaceObject> landscape_;
    std::unique_ptr<Bitmap> flareImage_;
    std::unique_ptr<ParticleSystem> flares_;
    Vector flarePoints_[kFlareCapacity];
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<meshSurfaceObject> bull_;
    std::unique_ptr<NewRenderDriver> driver_;
};
