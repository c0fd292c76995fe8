#pragma once
#include <cstdint>

class Bitmap;
struct RenderPolygon;
struct Sprite;

// The one doorway from scenes and meshes to the rasterizers: one draw slot per shading mode.
// Every draw slot takes the record, the target and the bias (the scene's frameCounter, added to
// every depth value). The slot order is fixed: the reserved slots hold their places in it, and
// nothing draws through them. The base versions draw nothing.
//
// Interface only: the show draws through drawFlat, drawTextured, drawBumpEnvironment and
// drawSprite. drawTwoTexturesAdded, both perspective slots and setPerspectiveCorrection are
// complete and tested, and no part of the show reaches them; they stay as the driver's
// interface, as do the reserved slots.
class RenderDriver {
public:
    virtual void reservedSlot0(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawFlat(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawTextured(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot3(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawTwoTexturesAdded(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}  // interface only
    virtual void drawBumpEnvironment(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot6(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot7(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawPerspectivePerPixel(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}  // interface only
    virtual void drawPerspective(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}  // interface only
    virtual void drawSprite(Sprite* sprite, Bitmap* target, int32_t bias) {}
    // Interface only. With the flag set, drawTextured draws the polygon twice: perspective-
    // correct first, then the linear fill over it.
    virtual void setPerspectiveCorrection(uint8_t flag) {}
    virtual void clearDepth() {}
    virtual ~RenderDriver() = default;
};
