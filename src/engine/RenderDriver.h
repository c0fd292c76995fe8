#pragma once
#include <cstdint>

class Bitmap;
struct RenderPolygon;
struct Sprite;
struct TriangleRun;
struct Vertex;
enum class RunSlot;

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
    // Triangles by index (engine/TriangleRun.h), drawn as the record slot that slot names would
    // draw each of them in turn. Only a driver that says so takes them; the base draws nothing.
    virtual bool drawsRuns() const { return false; }
    virtual void drawRun(RunSlot slot, const TriangleRun& run, Bitmap* target, int32_t bias) {}
    // drawSprite for each point, the sprite moved to point i's position before it is drawn (and
    // left at the last point's), in point order. A driver may leave out unseen sprites first.
    virtual void drawSprites(Sprite* sprite, const Vertex* const* points, int32_t count, Bitmap* target,
                             int32_t bias);
    // Interface only. With the flag set, drawTextured draws the polygon twice: perspective-
    // correct first, then the linear fill over it.
    virtual void setPerspectiveCorrection(uint8_t flag) {}
    virtual void clearDepth() {}
    virtual ~RenderDriver() = default;
};
