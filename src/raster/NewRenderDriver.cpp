/*
 * Sizes a depth buffer and a per-column array from one target, tells back-facing triangles from
 * projected corners and, without NDEBUG, asserts what drawing needs. The checks nest: the textured
 * one runs the polygon one, which runs the target one. Since the sizes are fixed at construction,
 * later targets must match them.
 */
#include "raster/NewRenderDriver.h"
#include <cstdio>
#include "raster/NearClipper.h"
#include "raster/RasterAssert.h"
#include "core/Bitmap.h"
#include "core/TextureTile.h"

// A negative width becomes an empty column array; cast straight to size_t it would ask for a huge
// one.
NewRenderDriver::NewRenderDriver(const Bitmap* target)
    : depthBuffer(target->width, target->height),
      width(target->width),
      height(target->height),
      spriteColumns_(new int32_t[size_t(target->width > 0 ? target->width : 0)]) {}

NewRenderDriver::~NewRenderDriver() { std::printf("deleting a NewRenderDriver \n"); }

void NewRenderDriver::clearDepth() { depthBuffer.clear(); }

void NewRenderDriver::setPerspectiveCorrection(uint8_t flag) { perspectiveFlag = flag; }

bool NewRenderDriver::facesAway(const RenderPolygon& polygon) const {
    Vector p[3];
    for (int i = 0; i < 3; ++i) {
        // A null slot, as clipNear leaves when it moves corners, means projecting the position
        // afresh.
        if (const ScreenPoint* s = polygon.screen[i]) p[i] = Vector(s->x, s->y, 0.0);
        else p[i] = project(polygon.vertices[i]->position).position;
    }
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    const double bx = p[2].x - p[1].x, by = p[2].y - p[1].y;
    // Corners (0,0), (1,0), (0,1) give 1*1 - 0*(-1) = 1 and face the viewer; swapping the last two
    // gives -1. Zero area or NaN counts as not facing away.
    return ax * by - ay * bx < 0.0;
}

#ifndef NDEBUG
void NewRenderDriver::checkTarget(const Bitmap* target) const {
    VT_ASSERT(target != nullptr && target->pixels != nullptr, "draw slot needs a target with pixels");
    VT_ASSERT(target->width == width && target->height == height, "target must have the driver's size");
}

void NewRenderDriver::checkPolygon(const RenderPolygon* polygon, const Bitmap* target) const {
    checkTarget(target);
    VT_ASSERT(polygon != nullptr, "draw slot needs a polygon");
    for (int i = 0; i < 3; ++i) {
        VT_ASSERT(polygon->vertices[i] != nullptr, "polygon needs three vertices");
        // Also refuses NaN: the near-plane clipper keeps every drawn vertex at z >= 4.
        VT_ASSERT(polygon->vertices[i]->position.z >= kNearPlaneZ, "vertex in front of the near plane z = 4");
    }
}

void NewRenderDriver::checkTextured(const RenderPolygon* polygon, const Bitmap* target,
                                    bool twoTextures) const {
    checkPolygon(polygon, target);
    // With one texture the first is listed twice, so texture2 may be null.
    const Bitmap* textures[2] = {polygon->texture, twoTextures ? polygon->texture2 : polygon->texture};
    for (const Bitmap* texture : textures) {
        VT_ASSERT(texture != nullptr && texture->pixels != nullptr, "textured slot needs a texture");
        VT_ASSERT(texture->width >= kTextureSize && texture->height >= kTextureSize,
                  "textures are read as 256 x 256 tiles");
    }
}
#endif
