#pragma once
#include <cstdint>
#include <memory>
#include "core/Bitmap.h"
#include "engine/DepthBuffer.h"
#include "engine/Projection.h"
#include "engine/RenderDriver.h"
#include "engine/RenderPolygon.h"
#include "engine/TriangleRun.h"
#include "engine/Vertex.h"
#include "raster/ScreenPoint.h"
#include "raster/TriangleRaster.h"

struct Sprite;

// The render driver of every 3D part: its draw slots are the scan-line fillers, all sharing one
// depth buffer that holds 1/z + bias per pixel (larger is nearer, strictly greater wins).
//
// The fillers trust their callers, as the hot path wants: every vertex at camera z >= 4 (the
// near-plane clipper sees to it), textures of at least 256 x 256, targets of the driver's size.
// Debug and sanitizer builds check that contract at each slot's entry (raster/RasterAssert.h).
class NewRenderDriver : public RenderDriver {
public:
    DepthBuffer depthBuffer;
    const int32_t width;
    const int32_t height;
    uint8_t perspectiveFlag = 0;

    // Sized after the target; the depth buffer starts cleared.
    explicit NewRenderDriver(const Bitmap* target);
    ~NewRenderDriver() override;

    void drawFlat(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    // With perspectiveFlag set, draws the polygon twice: drawPerspective, then the linear fill.
    void drawTextured(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    // Interface only (no part draws through them; the tests do): the two-texture additive slot
    // and both perspective fillers.
    void drawTwoTexturesAdded(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    void drawBumpEnvironment(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    void drawPerspectivePerPixel(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    void drawPerspective(RenderPolygon* polygon, Bitmap* target, int32_t bias) override;
    void drawSprite(Sprite* sprite, Bitmap* target, int32_t bias) override;
    void drawSprites(Sprite* sprite, const Vertex* const* points, int32_t count, Bitmap* target,
                     int32_t bias) override;
    // For a caller whose sprite images never change once drawn (a flare loaded once): from now
    // on drawSprite keeps each image's scaled block for a sprite size and adds later sprites of
    // that size from it, where a sprite drawn in a picture that changed would show the old one.
    void keepSpriteBlocks();
    // Runs draw as their record slots would; with the perspective flag set, drawTextured draws
    // twice, and the mesh hands over records instead.
    bool drawsRuns() const override { return perspectiveFlag == 0; }
    void drawRun(RunSlot slot, const TriangleRun& run, Bitmap* target, int32_t bias) override;
    void setPerspectiveCorrection(uint8_t flag) override;
    void clearDepth() override;

    // Camera space to this driver's screen: (sx, sy, z) with the camera z kept for the depth rule.
    // Inline: every filler projects three corners per triangle, and most triangles are small.
    Vertex project(const Vector& p) const { return ::project(p, width, height); }

private:
    // Slot-entry checks of the callers' contract. Release builds keep it unchecked, and the
    // empty bodies stay here so that no draw pays a call for them.
#ifdef NDEBUG
    void checkTarget(const Bitmap*) const {}
    void checkPolygon(const RenderPolygon*, const Bitmap*) const {}
    void checkTextured(const RenderPolygon*, const Bitmap*, bool) const {}
#else
    void checkTarget(const Bitmap* target) const;
    void checkPolygon(const RenderPolygon* polygon, const Bitmap* target) const;
    void checkTextured(const RenderPolygon* polygon, const Bitmap* target, bool twoTextures) const;
#endif

    // The image column of each screen column of the sprite being drawn (one per target column).
    std::unique_ptr<int32_t[]> spriteColumns_;
    // keepSpriteBlocks' blocks (raster/SpriteFiller.cpp): which image and size each slot holds,
    // and the slots' words; empty until it is called.
    struct SpriteBlockKey {
        const uint32_t* image = nullptr;
        int32_t imageWidth = 0, imageHeight = 0, w = 0, h = 0;
    };
    std::unique_ptr<SpriteBlockKey[]> spriteBlockKeys_;
    std::unique_ptr<uint32_t[]> spriteBlockWords_;
    const uint32_t* spriteBlock(const Bitmap& image, int32_t w, int32_t h, int64_t du, int64_t dv);

    // Where the polygon fillers' spans land in this target and this depth buffer.
    SpanTarget spanTarget(Bitmap* target, int32_t bias) {
        return {target->pixels, depthBuffer.data(), width, height, static_cast<float>(bias)};
    }

    // Projects the polygon's three vertices into the walk's records, with 1/z from camera z;
    // attributes(i, values) fills vertex i's attributes.
    template <class Attr, int N, class Attributes>
    void projectVertices(const RenderPolygon& polygon, RasterVertex<Attr, N> (&out)[3],
                         Attributes attributes) const;

    // The shared body of the two-texture slots, for their pixel rule.
    template <class Rule>
    void fillTwoTextures(RenderPolygon* polygon, Bitmap* target, int32_t bias);

    // Screen-space winding of the projected vertices: true when they run counter-clockwise on
    // screen (y down), the faces the two-texture fillers leave out.
    bool facesAway(const RenderPolygon& polygon) const;
};

template <class Attr, int N, class Attributes>
void NewRenderDriver::projectVertices(const RenderPolygon& polygon, RasterVertex<Attr, N> (&out)[3],
                                      Attributes attributes) const {
    for (int i = 0; i < 3; ++i) {
        const ScreenPoint screen = polygon.screen[i]
                                       ? *polygon.screen[i]
                                       : screenPointOf(polygon.vertices[i]->position, width, height);
        out[i].x = screen.x;
        out[i].y = screen.y;
        out[i].fixedX = screen.fixedX;
        out[i].row = screen.row;
        out[i].values.w = screen.w;
        attributes(i, out[i].values);
    }
}
