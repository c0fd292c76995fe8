#include <algorithm>
#include <climits>
#include <cmath>


#include "core/Bitmap.h"
#include "engine/Camera.h"
#include "engine/RenderDriver.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "engine/RenderPolygon.h"
#include "raster/NearClipper.h"
#include "raster/ScreenPoint.h"
#include "raster/Simd.h"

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

inline void projectPoint(const Vector& p, ScreenPoint& screen, int32_t width, int32_t height) {
    if (drawableCorner(p)) screen = screenPointOf(p, width, height);
    else screen.row = kNotDrawable;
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

// The colour scaled by s, the cosine between the light's direction and the face.
inline uint32_t shadeOf(double s, uint32_t colour) {
    // A zero-length d or n (a corner on the light, a degenerate triangle) gives NaN: unlit.
    if (!(s > 0.0)) s = 0.0;
    uint32_t k = std::min(uint32_t(255.0 * s), 255u);
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((colour >> shift) & 0xFF) * k) >> 8) << shift;
    return out;
}

// The shade for d, the normalised direction from the light to the polygon's first corner.
inline uint32_t shadeFrom(const Vector& d, const SurfacePolygon& polygon, uint32_t colour) {
    Vector n = polygon.rotatedNormal;
    return shadeOf(-dot(d, n.normalise()), colour);
}

// The polygon's draw record for this frame from its surface: flags, textures and coordinates
// (the flat colour is the shading's, set by render).
inline void fillFromSurface(SurfacePolygon& polygon, const PolygonSurface& s) {
    RenderPolygon& record = polygon.pInfo;
    const uint32_t m = s.textureMask;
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

// Triangles filled before a run of draws (see render). The batch's records stay in the cache
// between their filling and their drawing.
constexpr int32_t kBatch = 32;

// The polygons lie wherever the loader allocated them and each spans several cache lines: the
// next batch's are asked for while this one draws, up to the end of the first texture's
// coordinates in the record: all that a frame reads and writes of a flat or single-textured
// polygon lies before them.
inline void prefetchPolygon(const SurfacePolygon* polygon) {
    const char* at = reinterpret_cast<const char*>(polygon);
    const char* end = reinterpret_cast<const char*>(&polygon->pInfo.texture2);
    for (; at < end; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(end - 1);
}

}  // namespace

uint32_t meshSurfaceObject::shade(const SurfacePolygon& polygon, uint32_t colour) {
    return shadeFrom(fromLightTo(polygon.vertices[0]->position), polygon, colour);
}

void meshSurfaceObject::render(Bitmap* target, RenderDriver* driver, Camera* camera, double, int32_t bias) {
    Matrix toCamera = world;
    toCamera *= camera->computeView();
    // Locals, not members: the loops below store doubles and integers through pointers, and
    // the compiler would otherwise read members such as these afresh after every store.
    const Matrix turn = rotationMatrix;
    SurfacePolygon* const* const polygons = polygonList();
    Vertex* const* const cloud = points.get();
    Vector* const* const from = sources.get();
    const int32_t pointTotal = pointCount();

    // Flat shading looks from the light to each triangle's first corner, and environment maps
    // take a texel per corner: both once per point and draw, stamped with the draw they were
    // taken in.
    const int32_t* corners = cornerPoints();
    ScreenPoint* screen = corners ? screenPoints() : nullptr;
    Vector* fromLight = corners ? lightDirections() : nullptr;
    uint32_t* takenIn = corners ? lightDirectionDraws() : nullptr;
    TexCoord* texels = corners ? environmentTexels() : nullptr;
    uint32_t* texelsTakenIn = corners ? environmentTexelDraws() : nullptr;
    if (++draws_ == 0) {
        // After 2^32 draws the count starts again: forget every direction taken so far.
        if (takenIn) std::fill_n(takenIn, pointCount(), 0u);
        if (corners) std::fill_n(environmentTexelDraws(), pointCount(), 0u);
        draws_ = 1;
    }
    // What the last draw's triangles asked for, taken for every point in the pass below while
    // the point is at hand (the triangles would otherwise fetch each point again); whatever a
    // triangle still lacks it takes for itself. Either way a point's value is the same.
    const bool lightForAll = corners && wantedLight_;
    const bool texelsForAll = corners && wantedTexels_;
    wantedLight_ = wantedTexels_ = false;

    // One pass over the points: each point's normal turned, its position taken into camera space
    // and (when the corner index says which points the triangles share) projected once for all
    // of them. A point's results depend on that point alone, so the pass gives what separate
    // passes would.
    // Only a mesh with a corner index projects here (a target may be absent otherwise).
    const int32_t width = screen ? target->width : 0, height = screen ? target->height : 0;
    for (int32_t i = 0; i < pointTotal; ++i) {
        Vertex* point = cloud[i];
        const Vertex* local = localVertex(i);
        Vector n = local ? local->normal : Vector(0.0, 0.0, 0.0);
        n.w = 1.0;
        point->normal = transform(n, turn);
        point->position = transform(*from[i], toCamera);
        if (!screen) continue;
        projectPoint(point->position, screen[i], width, height);
        if (lightForAll) {
            fromLight[i] = fromLightTo(point->position);
            takenIn[i] = draws_;
        }
        if (texelsForAll) {
            texels[i] = environmentCoord(point->normal);
            texelsTakenIn[i] = draws_;
        }
    }
    // Corner k's environment texel: once per point and draw when the record's corners are the
    // mesh's projected points, else from the corner's own normal.
    auto environmentOf = [&](const RenderPolygon& record, int32_t polygon, int k) {
        if (!record.screen[0]) return environmentCoord(record.vertices[k]->normal);
        wantedTexels_ = true;
        const int32_t at = corners[3 * size_t(polygon) + size_t(k)];
        if (texelsTakenIn[at] != draws_) {
            texels[at] = environmentCoord(cloud[at]->normal);
            texelsTakenIn[at] = draws_;
        }
        return texels[at];
    };

    // The triangles go in batches: first every record of the batch is filled (the shading's
    // square roots and divisions of one triangle overlap those of the next, no draw in between),
    // then the batch is drawn in polygon order. Filling a record reads only its own polygon and
    // the per-point tables, and a draw writes only pixels, depth and the record it draws, so the
    // records and the pictures are those of filling and drawing one triangle at a time.
    struct Pending {
        RenderPolygon* record;
        DrawSlot slot;
        bool drawable;
    };
    Pending batch[kBatch];
    // The batch's triangles that pass the checks, and for the flat ones the rotated normal and
    // the direction from the light, laid out for the shading loop.
    int32_t taken[kBatch];
    alignas(16) double nx[kBatch], ny[kBatch], nz[kBatch], dx[kBatch], dy[kBatch], dz[kBatch], cosine[kBatch];
    const int32_t count = polygonCount();
    for (int32_t first = 0; first < count; first += kBatch) {
        const int32_t last = std::min(count, first + kBatch);
        int32_t takenCount = 0, flatCount = 0;
        for (int32_t i = first; i < last; ++i) {
            SurfacePolygon& p = *polygons[i];
            // Every polygon's normal turns, drawn or not.
            p.rotatedNormal = transform(p.faceNormal, turn);
            if (!isEnabled(i)) continue;
            const PolygonSurface* surface = p.surface();
            if (!surface || p.vertexCount < 3) continue;  // never built so; nothing to draw
            taken[takenCount++] = i;
            if (surface->textureMask != 0) continue;
            Vector d;
            const int32_t at = fromLight ? corners[3 * size_t(i)] : -1;
            if (at >= 0 && cloud[at] == p.vertices[0]) {
                wantedLight_ = true;
                if (takenIn[at] != draws_) {
                    fromLight[at] = fromLightTo(p.vertices[0]->position);
                    takenIn[at] = draws_;
                }
                d = fromLight[at];
            } else {
                d = fromLightTo(p.vertices[0]->position);
            }
            nx[flatCount] = p.rotatedNormal.x;
            ny[flatCount] = p.rotatedNormal.y;
            nz[flatCount] = p.rotatedNormal.z;
            dx[flatCount] = d.x;
            dy[flatCount] = d.y;
            dz[flatCount] = d.z;
            ++flatCount;
        }
        // -dot(d, n / |n|) for each flat triangle, as shadeFrom works it out, two triangles to
        // a register (raster/Simd.h); an odd count is padded with a harmless pair.
        if (flatCount & 1) {
            nx[flatCount] = ny[flatCount] = nz[flatCount] = 1.0;
            dx[flatCount] = dy[flatCount] = dz[flatCount] = 0.0;
        }
        negatedUnitCosines(cosine, nx, ny, nz, dx, dy, dz, flatCount);

        int32_t pending = 0, flat = 0;
        for (int32_t t = 0; t < takenCount; ++t) {
            const int32_t i = taken[t];
            SurfacePolygon& p = *polygons[i];
            const PolygonSurface& surface = *p.surface();
            const uint32_t mask = surface.textureMask;
            RenderPolygon* record = currentRecord = &p.pInfo;
            if (mask == 0) {
                p.flatColour = shadeOf(cosine[flat++], surface.colour);
                record->colour = p.flatColour;
            }
            fillFromSurface(p, surface);
            // The textured fillers read their pictures unchecked: a surface whose map has no
            // picture (a texture chunk without an image) draws nothing rather than crash.
            if ((mask == 1 || mask == 2 || mask == 3) && !record->texture) continue;
            if (mask == 3 && !record->texture2) continue;
            const bool drawable = takeScreenPoints(*record, corners ? corners + 3 * size_t(i) : nullptr,
                                                   screen, points.get());
            if (mask > 3) continue;  // transparency and bump-only masks have no draw slot
            DrawSlot slot = &RenderDriver::drawTextured;
            switch (mask) {
                case 0: slot = &RenderDriver::drawFlat; break;
                case 2:
                    for (int k = 0; k < 3; ++k) record->uv[k] = environmentOf(*record, i, k);
                    break;
                case 3:
                    for (int k = 0; k < 3; ++k) record->uv2[k] = environmentOf(*record, i, k);
                    record->blendFlags = 0;  // the record already holds both pictures
                    slot = &RenderDriver::drawBumpEnvironment;
                    break;
                default: break;
            }
            batch[pending++] = Pending{record, slot, drawable};
        }
        // While this batch draws, the next one's polygons come into the cache. During each draw
        // the current record is the one drawn, and after the batch the last one filled, as when
        // every triangle is filled and drawn in turn.
        RenderPolygon* const lastFilled = currentRecord;
        for (int32_t k = 0; k < pending; ++k) {
            if (last + k < count) prefetchPolygon(polygons[last + k]);
            currentRecord = batch[k].record;
            clipAndDraw(driver, batch[k].slot, batch[k].record, target, bias, batch[k].drawable);
        }
        currentRecord = lastFilled;
        for (int32_t k = pending; k < last - first; ++k)
            if (last + k < count) prefetchPolygon(polygons[last + k]);
    }
}
