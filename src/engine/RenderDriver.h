#pragma once
#include <cstdint>

class Bitmap;
struct RenderPolygon;
struct Sprite;

// The one doorway from scenes and meshes to the rasterizers: one draw slot per shading mode.
// Every draw slot takes the record, the target and the bias (the scene's frameCounter, added to
// every depth value). The slot order is fixed: the reserved slots hold their places in it, and
// nothing draws through them. The base versions draw nothing.
class RenderDriver {
public:
    virtual void reservedSlot0(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawFlat(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawTextured(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot3(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawTwoTexturesAdded(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawBumpEnvironment(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot6(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void reservedSlot7(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawPerspectivePerPixel(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawPerspective(RenderPolygon* polygon, Bitmap* target, int32_t bias) {}
    virtual void drawSprite(Sprite* sprite, Bitmap* target, int32_t bias) {}
    virtual void setPerspectiveCorrection(uint8_t flag) {}
    virtual void clearDepth() {}
    virtual ~RenderDriver() = default;
};
