#pragma once
#include <cstdint>
#include <memory>

#include "engine/Vector.h"
#include "runtime/DemoPart.h"

class ActionTable;
class Bitmap;
class NewRenderDriver;
class ParticleSystem;
class Rotozoomer;
class Scene;

// The show's opening (data folder part1): two layered rotozoomers fill the screen, a ring of
// five big flares circles and swells in front of them, the nine letters of the title fly in
// from behind the viewer and settle into a row with a damped bounce, and the "presents" picture
// glows up and away across the middle of the screen between 8 and 12 seconds into the part.
//
// Every render recomputes positions and parameters from the time alone; the only state carried
// between frames is the driver's depth buffer.
class TitlePart : public DemoPart {
public:
    static constexpr int kLetterCount = 9;
    static constexpr int kFlareCount = 5;
    static constexpr const char* kTitle = "vellatrox";

    // Where each letter comes to rest, in the order of the title word. A letter starts at
    // (6.2 x, y, -30): far behind the camera at z = -15, fanned out sideways.
    static const float kLetterEnd[kLetterCount][3];

    TitlePart();
    ~TitlePart() override;

    void init(Bitmap* frame) override;
    void render(Bitmap* target, float t) override;
    void onAction(int action) override {}

    // What the frame is made of, for inspection after a render.
    Scene* scene() const { return scene_.get(); }
    const Vector& letterStart(int i) const { return letterStart_[i]; }
    const Vector& flarePoint(int k) const { return flarePoints_[k]; }

private:
    void placeLetters(float t);
    void placeFlares(float t);
    void turnRotozoomers(float t);
    // Adds the presents picture at brightness b (0..255) across rows 96..159.
    void addPresents(Bitmap* target, int32_t b);

    std::unique_ptr<ActionTable> actionTable_;
    std::unique_ptr<Rotozoomer> roto1_;
    std::unique_ptr<Rotozoomer> roto2_;
    std::unique_ptr<Scene> scene_;

    std::unique_ptr<Bitmap> letterImages_[kLetterCount];
    std::unique_ptr<ParticleSystem> letters_[kLetterCount];
    Vector letterStart_[kLetterCount];
    // Each letter is one point at its object's origin; the object's position moves it.
    Vector letterOrigins_[kLetterCount];

    std::unique_ptr<Bitmap> flareImage_;
    std::unique_ptr<ParticleSystem> flare_;
    Vector flarePoints_[kFlareCount];  // the ring, rewritten every render

    std::unique_ptr<Bitmap> presents_;
    std::unique_ptr<Bitmap> presentsScaled_;
    std::unique_ptr<NewRenderDriver> driver_;
};
