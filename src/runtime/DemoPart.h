#pragma once

class ActionTable;
class Bitmap;

// One effect of the show. The runtime calls init once before the music starts, then render for
// every frame in which the part is on screen, and onAction for its music-synchronised events.
class DemoPart {
public:
    virtual ~DemoPart() = default;

    virtual void init(Bitmap* frame) = 0;
    // Draws one complete frame for show time t (seconds) into target.
    virtual void render(Bitmap* target, float t) = 0;
    virtual void onAction(int action) = 0;

    void setName(const char* name) { label = name; }

    const char* label = nullptr;  // not copied: the text must outlive the part
    float start = 0.0f;
    float end = 0.0f;
    ActionTable* actions = nullptr;  // created by the part in init
};
