#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Vector.h"
#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class KeyframedObject;
class NewRenderDriver;
class ParticleSystem;
class Scene;

// The particle scenes (data folder part2): three LightWave scenes of flying balls, each sharing
// the same four clouds of additive flares — a spinning (2, 3) torus knot of purple flares and
// three random shells of green and blue ones around it. The music switches between the scenes
// (each restarts from its first frame), flashes the screen white and makes the knot swell and
// shrink back.
class ParticleScenesPart : public DemoPart {
public:
    enum Action { kCamera1 = 0, kCamera2 = 1, kCamera3 = 2, kCamera4 = 3, kFlashWhite = 4, kBiggerTorus = 5 };
    static constexpr int32_t kSceneCount = 3;
    static constexpr int32_t kKnotPoints = 600;

    // What render and onAction share. Flash and swell times are whole seconds of part time.
    struct State {
        float localTime = 0.0f;   // written by every render
        int32_t scene = 0;        // 0, 1 or 2
        float switchTime = 0.0f;  // local time at which the current scene was chosen
        int32_t flashTime = 0;
        int32_t swellTime = 0;
        bool eventSeen = false;  // any action at all
    };

    ParticleScenesPart();
    ~ParticleScenesPart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override;

    // A point of a random shell: the direction (dx, dy, dz) at the given radius. Six equal draws
    // in pairs would give no direction at all; such a point stays at the centre instead of
    // becoming a point of NaNs.
    static Vector shellPoint(int32_t dx, int32_t dy, int32_t dz, double radius);

    // What the frame is made of, for inspection after a render.
    const State& state() const { return state_; }
    Scene* scene(int32_t i) const { return scenes_[i]; }
    ParticleSystem* knot() const { return knot_.get(); }
    ParticleSystem* greenSmall() const { return greenSmall_.get(); }
    ParticleSystem* blue() const { return blue_.get(); }
    ParticleSystem* greenLarge() const { return greenLarge_.get(); }
    const Bitmap* flashImage() const { return flash_.get(); }

private:
    void loadSprites();
    void fillKnot();
    // Adds count random points at radius to system, taking their storage from shellPoints_.
    void addShell(ParticleSystem* system, int32_t count, double radius);
    // Deletes the keyframes the scene builder made for the scene's meshes and camera.
    void releaseKeys(Scene* scene) const;
    bool isSharedSystem(const KeyframedObject* o) const;
    // Deletes o once: a mesh of one scene, or one of the particle systems every scene shares.
    void deleteObject(KeyframedObject* o);

    State state_;
    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<Bitmap> flash_;
    std::unique_ptr<NewRenderDriver> driver_;

    std::unique_ptr<Bitmap> purpleSprite_;
    std::unique_ptr<Bitmap> greenSprite_;  // shared by both green systems
    std::unique_ptr<Bitmap> blueSprite_;
    std::unique_ptr<ParticleSystem> knot_;
    std::unique_ptr<ParticleSystem> greenSmall_;
    std::unique_ptr<ParticleSystem> blue_;
    std::unique_ptr<ParticleSystem> greenLarge_;
    // The same four, kept after they are deleted so that the destructor recognises them in
    // every scene.
    const KeyframedObject* sharedSystems_[4] = {};

    // The points the particle systems refer to; sized once in init and never grown, so the
    // pointers they hold stay valid.
    std::vector<Vector> knotPoints_;
    std::vector<Vector> shellPoints_;
    size_t shellPointsUsed_ = 0;

    // The scenes and the meshes their files named are the part's to delete.
    Scene* scenes_[kSceneCount] = {};
};
