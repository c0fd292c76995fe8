#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Bitmap.h"
#include "engine/Camera.h"
#include "engine/RenderDriver.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/BlendFlags.h"
#include "raster/NearClipper.h"
#include "raster/ScreenPoint.h"

namespace {

Bitmap* imageOf(const PolygonSurface& s, PolygonSurface::Slot slot) {
    const PolygonTexture* map = s.map(slot);
    return map ? map->getImage() : nullptr;
}

using DrawSlot = void (RenderDriver::*)(RenderPolygon*, Bitmap*, int32_t);

// The record as it stands when all its corners may be drawn as they are (the near-plane
// clipper would hand it back untouched), otherwise its near-plane pieces, each drawn once
// through the same slot.
void clipAndDraw(RenderDriver* driver, DrawSlot slot, RenderPolygon* record, Bitmap* target, int32_t bias,
                 bool allDrawable) {
    if (allDrawable) {
        (driver->*slot)(record, target, bias);
        // The screen points belong to this draw: a record kept past it projects afresh.
        for (const ScreenPoint*& s : record->screen) s = nullptr;
        return;
    }
    ClipResult r = clipNear(record);
    if (r.drawFirst) (driver->*slot)(r.first, target, bias);
    if (r.drawSecond) (driver->*slot)(r.second, target, bias);
}

// Per point of the frame: drawable (finite, at or beyond the near plane) and then projected.
// The fillers read a screen point only when all three corners of a triangle are drawable.
constexpr int32_t kNotDrawable = INT32_MIN;

void projectPoints(const Vertex* const* points, int32_t count, ScreenPoint* screen, int32_t width,
                   int32_t height) {
    for (int32_t i = 0; i < count; ++i) {
        const Vector& p = points[i]->position;
        if (drawableCorner(p)) screen[i] = screenPointOf(p, width, height);
        else screen[i].row = kNotDrawable;
    }
}

// Hands the record its corners' screen points when the mesh projected them this frame (the
// corner index is current and names these very vertices) and all three are drawable; clears
// them otherwise. True when all three corners are drawable.
bool takeScreenPoints(RenderPolygon& record, const int32_t* corners, const ScreenPoint* screen,
                      const Vertex* const* points) {
    if (corners) {
        bool all = true;
        for (int k = 0; k < 3; ++k) {
            const int32_t at = corners[k];
            if (at < 0 || points[at] != record.vertices[k] || screen[at].row == kNotDrawable) {
                all = false;
                break;
            }
            record.screen[k] = &screen[at];
        }
        if (all) return true;
    }
    for (const ScreenPoint*& s : record.screen) s = nullptr;
    return drawableCorner(record.vertices[0]->position) && drawableCorner(record.vertices[1]->position) &&
           drawableCorner(record.vertices[2]->position);
}

// std::trunc for a texture coordinate, without the library call: a float of magnitude 2^23 or
// more (or infinite, or NaN) is already whole; below that the round trip through int32 drops the
// fraction, and copysign keeps the sign of a zero result as trunc does (-0.5 gives -0).
inline float wholePart(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;
    return std::copysign(static_cast<float>(static_cast<int32_t>(x)), x);
}

}  // namespace

TexCoord meshSurfaceObject::environmentCoord(const Vector& n) {
    return TexCoord{float(int32_t(n.x * 127.0 + 128.0)), float(int32_t(n.y * 127.0 + 128.0))};
}

namespace {

const Vector kLight(0.0, 0.0, 1.0);

Vector fromLightTo(const Vector& corner) {
    Vector d = corner - kLight;
    return d.normalise();
}

// The shade for d, the normalised direction from the light to the polygon's first corner.
uint32_t shadeFrom(const Vector& d, const SurfacePolygon& polygon, uint32_t colour) {
    Vector n = polygon.rotatedNormal;
    double s = -dot(d, n.normalise());
    // A zero-length d or n (a corner on the light, a degenerate triangle) gives NaN: unlit.
    if (!(s > 0.0)) s = 0.0;
    uint32_t k = std::min(uint32_t(255.0 * s), 255u);
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((colour >> shift) & 0xFF) * k) >> 8) << shift;
    return out;
}

}  // namespace

uint32_t meshSurfaceObject::shade(const SurfacePolygon& polygon, uint32_t colour) {
    return shadeFrom(fromLightTo(polygon.vertices[0]->position), polygon, colour);
}

void meshSurfaceObject::fillRecord(SurfacePolygon& polygon, const Vector* fromLight) {
    const PolygonSurface& s = *polygon.surface();
    RenderPolygon& record = polygon.pInfo;
    const uint32_t m = s.textureMask;

    if (m == 0) {
        polygon.flatColour = fromLight ? shadeFrom(*fromLight, polygon, s.colour) : shade(polygon, s.colour);
        record.colour = polygon.flatColour;
    }
    record.blendFlags = int32_t(s.blendFlags);
    if (m & PolygonSurface::kImageBit) {
        record.texture = imageOf(s, PolygonSurface::kImageMap);
        for (int k = 0; k < 3; ++k)
            record.uv[k] = TexCoord{wholePart(polygon.imageCoords[k].u), wholePart(polygon.imageCoords[k].v)};
        if (m & PolygonSurface::kEnvironmentBit)
            record.texture2 = imageOf(s, PolygonSurface::kEnvironmentMap);
    } else if (m & PolygonSurface::kEnvironmentBit) {
        record.texture = imageOf(s, PolygonSurface::kEnvironmentMap);
    }
    if (m & PolygonSurface::kBumpBit) {
        record.bumpMap = imageOf(s, PolygonSurface::kBumpMap);
        std::copy(polygon.bumpCoords, polygon.bumpCoords + 3, record.uv3);
    }
    if (s.blendFlags & kBlendedBit) {
        if (m & PolygonSurface::kTransparencyBit) {
            record.transparencyMap = imageOf(s, PolygonSurface::kTransparencyMap);
            std::copy(polygon.transpCoords, polygon.transpCoords + 3, record.uv3);
        }
        if (s.blendFlags & kBlendTransparent) record.transparency = float(s.transparency);
    }
    for (int k = 0; k < 3; ++k) record.vertices[k] = polygon.vertices[k];
}

void meshSurfaceObject::render(Bitmap* target, RenderDriver* driver, Camera* camera, double, int32_t bias) {
    Matrix toCamera = world;
    toCamera *= camera->computeView();
    const Matrix& turn = rotationMatrix;

    for (int32_t i = 0; i < polygonCount(); ++i) {
        SurfacePolygon* p = polygon(i);
        p->rotatedNormal = transform(p->faceNormal, turn);
    }
    for (int32_t i = 0; i < pointCount(); ++i) {
        const Vertex* local = localVertex(i);
        Vector n = local ? local->normal : Vector(0.0, 0.0, 0.0);
        n.w = 1.0;
        points[i]->normal = transform(n, turn);
    }
    transformPoints(toCamera);

    // Each point projected once for all the triangles that share it (when the corner index
    // says which points those are).
    const int32_t* corners = cornerPoints();
    ScreenPoint* screen = corners ? screenPoints() : nullptr;
    if (screen) projectPoints(points.get(), pointCount(), screen, target->width, target->height);
    // Flat shading looks from the light to each triangle's first corner: once per point and draw.
    Vector* fromLight = corners ? lightDirections() : nullptr;
    uint32_t* takenIn = corners ? lightDirectionDraws() : nullptr;
    TexCoord* texels = corners ? environmentTexels() : nullptr;
    uint32_t* texelsTakenIn = corners ? environmentTexelDraws() : nullptr;
    // Corner k's environment texel: once per point and draw when the record's corners are the
    // mesh's projected points, else from the corner's own normal.
    auto environmentOf = [&](const RenderPolygon& record, int32_t polygon, int k) {
        if (!record.screen[0]) return environmentCoord(record.vertices[k]->normal);
        const int32_t at = corners[3 * size_t(polygon) + size_t(k)];
        if (texelsTakenIn[at] != draws_) {
            texels[at] = environmentCoord(points[at]->normal);
            texelsTakenIn[at] = draws_;
        }
        return texels[at];
    };
    if (++draws_ == 0) {
        // After 2^32 draws the count starts again: forget every direction taken so far.
        if (takenIn) std::fill_n(takenIn, pointCount(), 0u);
        if (corners) std::fill_n(environmentTexelDraws(), pointCount(), 0u);
        draws_ = 1;
    }

    for (int32_t i = 0; i < polygonCount(); ++i) {
        if (!isEnabled(i)) continue;
        SurfacePolygon& p = *polygon(i);
        if (!p.surface() || p.vertexCount < 3) continue;  // never built so; nothing to draw
        const Vector* towardsCorner = nullptr;
        if (fromLight && p.surface()->textureMask == 0) {
            const int32_t at = corners[3 * size_t(i)];
            if (at >= 0 && points[at] == p.vertices[0]) {
                if (takenIn[at] != draws_) {
                    fromLight[at] = fromLightTo(p.vertices[0]->position);
                    takenIn[at] = draws_;
                }
                towardsCorner = &fromLight[at];
            }
        }
        fillRecord(p, towardsCorner);
        RenderPolygon* record = currentRecord = &p.pInfo;
        // The textured fillers read their pictures unchecked: a surface whose map has no
        // picture (a texture chunk without an image) draws nothing rather than crash.
        const uint32_t mask = p.surface()->textureMask;
        if ((mask == 1 || mask == 2 || mask == 3) && !record->texture) continue;
        if (mask == 3 && !record->texture2) continue;
        const bool drawable = takeScreenPoints(*record, corners ? corners + 3 * size_t(i) : nullptr, screen,
                                               points.get());

        switch (mask) {
            case 0: clipAndDraw(driver, &RenderDriver::drawFlat, record, target, bias, drawable); break;
            case 1: clipAndDraw(driver, &RenderDriver::drawTextured, record, target, bias, drawable); break;
            case 2:
                for (int k = 0; k < 3; ++k) record->uv[k] = environmentOf(*record, i, k);
                clipAndDraw(driver, &RenderDriver::drawTextured, record, target, bias, drawable);
                break;
            case 3:
                for (int k = 0; k < 3; ++k) record->uv2[k] = environmentOf(*record, i, k);
                record->blendFlags = 0;  // the record already holds both pictures
                clipAndDraw(driver, &RenderDriver::drawBumpEnvironment, record, target, bias, drawable);
                break;
            default: break;  // transparency and bump-only masks have no draw slot
        }
    }
}
