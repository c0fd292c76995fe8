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
#include "engine/TriangleRun.h"
#include "raster/NearClipper.h"
#include "raster/ScreenPoint.h"
#include "raster/Lanes.h"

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
        return;
    }
    ClipResult r = clipNear(record);
    if (r.drawFirst) (driver->*slot)(r.first, target, bias);
    if (r.drawSecond) (driver->*slot)(r.second, target, bias);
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
            record.uv[k] = TexCoord{lanes::wholePart(polygon.imageCoords[k].u), lanes::wholePart(polygon.imageCoords[k].v)};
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

// Triangles set up before a run of draws (see render): their shading's square roots and
// divisions overlap, and the longer the batch the longer the runs of one surface it hands over.
constexpr int32_t kBatch = 64;

// The polygons lie wherever the loader allocated them and each spans several cache lines: the
// next batch's are asked for while this one draws, up to their draw record: all that a frame
// reads and writes of a polygon drawn by index lies before it.
inline void prefetchPolygon(const SurfacePolygon* polygon) {
    const char* at = reinterpret_cast<const char*>(polygon);
    const char* end = reinterpret_cast<const char*>(&polygon->pInfo);
    for (; at < end; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(end - 1);
}

}  // namespace

uint32_t meshSurfaceObject::shade(const SurfacePolygon& polygon, uint32_t colour) {
    return shadeFrom(fromLightTo(polygon.vertices[0]->position), polygon, colour);
}

// What one render works with: the matrices, the mesh's tables and this frame's choices.
struct meshSurfaceObject::Frame {
    Bitmap* target;
    RenderDriver* driver;
    int32_t bias;
    Matrix toCamera;
    Matrix turn;
    SurfacePolygon* const* polygons;
    Vertex* const* cloud;
    Vector* const* from;
    int32_t pointTotal;
    // With a corner index: the points' projections, and flat shading's directions from the
    // light and the environment texels, each once per point and draw, stamped with the draw
    // they were taken in.
    const int32_t* corners;
    ProjectedPoint* screen;
    Vector* fromLight;
    uint32_t* takenIn;
    TexCoord* texels;
    uint32_t* texelsTakenIn;
    // Whether the points pass takes every point's direction and texel (the last draw asked for
    // them), and whether the driver takes triangles by index.
    bool lightForAll, texelsForAll, byIndex;
};

// One batch of polygons on their way from set-up to the driver: each drawn triangle is either
// part of a run (consecutive triangles of one surface, all corners drawable, the driver taking
// them by index) or a record of its own, clipped at the near plane if need be; the steps keep
// polygon order.
struct meshSurfaceObject::Batch {
    int32_t taken[kBatch];
    int32_t takenCount = 0;
    alignas(16) double nx[kBatch], ny[kBatch], nz[kBatch], dx[kBatch], dy[kBatch], dz[kBatch], cosine[kBatch];

    struct Step {
        RenderPolygon* record;  // null for a run
        DrawSlot slot;
        bool drawable;
        int32_t run;
    };
    Step steps[kBatch];
    int32_t stepCount = 0;

    TriangleRun runs[kBatch];
    RunSlot runSlots[kBatch];
    int32_t runLast[kBatch];  // the polygon that closes each run
    int32_t runCount = 0;
    const PolygonSurface* runSurface = nullptr;  // of the open run, the last step's
    int32_t corners[3 * kBatch];
    uint32_t colours[kBatch];
    TexCoord uv[3 * kBatch], uv2[3 * kBatch];
    int32_t triangles = 0;
};

namespace {

// The surface's draw slot for a run, and its pictures, when its triangles can go by index: a
// mask the table draws and every picture it needs present (a map without one goes through the
// record, which says so).
bool runStateOf(const PolygonSurface& s, RunSlot& slot, const Bitmap*& texture, const Bitmap*& texture2) {
    auto picture = [&](PolygonSurface::Slot which) -> const Bitmap* {
        const PolygonTexture* map = s.map(which);
        return map ? map->image : nullptr;
    };
    texture = texture2 = nullptr;
    switch (s.textureMask) {
        case 0: slot = RunSlot::Flat; return true;
        case 1: slot = RunSlot::Textured; texture = picture(PolygonSurface::kImageMap); break;
        case 2: slot = RunSlot::Textured; texture = picture(PolygonSurface::kEnvironmentMap); break;
        case 3:
            slot = RunSlot::BumpEnvironment;
            texture = picture(PolygonSurface::kImageMap);
            texture2 = picture(PolygonSurface::kEnvironmentMap);
            if (!texture2) return false;
            break;
        default: return false;
    }
    return texture != nullptr;
}

}  // namespace

void meshSurfaceObject::render(Bitmap* target, RenderDriver* driver, Camera* camera, double, int32_t bias) {
    Frame f = beginFrame(target, driver, camera, bias);
    transformAndProject(f);
    Batch batch;
    const int32_t count = polygonCount();
    for (int32_t first = 0; first < count; first += kBatch) {
        const int32_t last = std::min(count, first + kBatch);
        shadeBatch(f, batch, first, last);
        setUpBatch(f, batch);
        fillBatch(f, batch, last);
    }
}

meshSurfaceObject::Frame meshSurfaceObject::beginFrame(Bitmap* target, RenderDriver* driver, Camera* camera,
                                                       int32_t bias) {
    Frame f;
    f.target = target;
    f.driver = driver;
    f.bias = bias;
    f.toCamera = world;
    f.toCamera *= camera->computeView();
    f.turn = rotationMatrix;
    f.polygons = polygonList();
    f.cloud = points.get();
    f.from = sources.get();
    f.pointTotal = pointCount();
    f.corners = cornerPoints();
    const bool indexed = f.corners != nullptr;
    f.screen = indexed ? screenPoints() : nullptr;
    f.fromLight = indexed ? lightDirections() : nullptr;
    f.takenIn = indexed ? lightDirectionDraws() : nullptr;
    f.texels = indexed ? environmentTexels() : nullptr;
    f.texelsTakenIn = indexed ? environmentTexelDraws() : nullptr;
    if (++draws_ == 0) {
        // After 2^32 draws the count starts again: forget every direction taken so far.
        if (indexed) {
            std::fill_n(f.takenIn, f.pointTotal, 0u);
            std::fill_n(f.texelsTakenIn, f.pointTotal, 0u);
        }
        draws_ = 1;
    }
    // What the last draw's triangles asked for, taken for every point in the points pass while
    // the point is at hand (the triangles would otherwise fetch each point again); whatever a
    // triangle still lacks it takes for itself. Either way a point's value is the same.
    f.lightForAll = indexed && wantedLight_;
    f.texelsForAll = indexed && wantedTexels_;
    wantedLight_ = wantedTexels_ = false;
    // Only a mesh with a corner index projects (a target may be absent otherwise).
    f.byIndex = indexed && driver->drawsRuns();
    return f;
}

// One pass over the points: each point's normal turned, its position taken into camera space
// and (with a corner index) projected once for all the triangles that share it. A point's
// results depend on that point alone, so the pass gives what separate passes would.
void meshSurfaceObject::transformAndProject(Frame& f) {
    const Matrix turn = f.turn, toCamera = f.toCamera;  // locals: the stores below would reload members
    ProjectedPoint* const screen = f.screen;
    const bool project = f.corners != nullptr;
    const int32_t width = project ? f.target->width : 0, height = project ? f.target->height : 0;
    for (int32_t i = 0; i < f.pointTotal; ++i) {
        Vertex* point = f.cloud[i];
        const Vertex* local = localVertex(i);
        Vector n = local ? local->normal : Vector(0.0, 0.0, 0.0);
        n.w = 1.0;
        point->normal = transform(n, turn);
        point->position = transform(*f.from[i], toCamera);
        if (!project) continue;
        if (drawableCorner(point->position)) {
            const ScreenPoint s = screenPointOf(point->position, width, height);
            screen[i] = ProjectedPoint{s.x, s.y, s.fixedX, s.row, s.w};
        } else {
            screen[i].row = kNotDrawableRow;
        }
        if (f.texelsForAll) {
            f.texels[i] = environmentCoord(point->normal);
            f.texelsTakenIn[i] = draws_;
        }
    }
    // The directions after the pass, several points to a register: their square roots and
    // divisions overlap there, where one point's would wait on the divider.
    if (f.lightForAll) {
        lanes::unitDirections(f.cloud, f.pointTotal, kLight, f.fromLight);
        std::fill_n(f.takenIn, f.pointTotal, draws_);
    }
}

// Every polygon's normal turned, drawn or not; the batch's drawn polygons picked, and the flat
// ones' light cosines worked out together, several triangles to a register (raster/Lanes.h).
void meshSurfaceObject::shadeBatch(Frame& f, Batch& b, int32_t first, int32_t last) {
    const Matrix turn = f.turn;
    b.takenCount = 0;
    int32_t flatCount = 0;
    for (int32_t i = first; i < last; ++i) {
        SurfacePolygon& p = *f.polygons[i];
        p.rotatedNormal = transform(p.faceNormal, turn);
        if (!isEnabled(i)) continue;
        const PolygonSurface* surface = p.surface();
        if (!surface || p.vertexCount < 3) continue;  // never built so; nothing to draw
        b.taken[b.takenCount++] = i;
        if (surface->textureMask != 0) continue;
        Vector d;
        const int32_t at = f.corners ? f.corners[3 * size_t(i)] : -1;
        if (at >= 0 && f.cloud[at] == p.vertices[0]) {
            wantedLight_ = true;
            if (f.takenIn[at] != draws_) {
                f.fromLight[at] = fromLightTo(p.vertices[0]->position);
                f.takenIn[at] = draws_;
            }
            d = f.fromLight[at];
        } else {
            d = fromLightTo(p.vertices[0]->position);
        }
        b.nx[flatCount] = p.rotatedNormal.x;
        b.ny[flatCount] = p.rotatedNormal.y;
        b.nz[flatCount] = p.rotatedNormal.z;
        b.dx[flatCount] = d.x;
        b.dy[flatCount] = d.y;
        b.dz[flatCount] = d.z;
        ++flatCount;
    }
    lanes::negatedUnitCosines(b.cosine, b.nx, b.ny, b.nz, b.dx, b.dy, b.dz, flatCount);
}

TexCoord meshSurfaceObject::texelOf(Frame& f, int32_t polygon, int k, const Vertex* corner) {
    const int32_t at = f.corners ? f.corners[3 * size_t(polygon) + size_t(k)] : -1;
    if (at < 0 || f.cloud[at] != corner) return environmentCoord(corner->normal);
    return texelOfPoint(f, at);
}

inline TexCoord meshSurfaceObject::texelOfPoint(Frame& f, int32_t at) {
    wantedTexels_ = true;
    if (f.texelsTakenIn[at] != draws_) {
        f.texels[at] = environmentCoord(f.cloud[at]->normal);
        f.texelsTakenIn[at] = draws_;
    }
    return f.texels[at];
}

// Opens a run for the surface of polygon p's triangles, after the batch's last step; false when
// the surface cannot go by index.
bool meshSurfaceObject::openRun(Frame& f, Batch& b, const PolygonSurface& surface) {
    RunSlot slot;
    const Bitmap *texture, *texture2;
    if (!runStateOf(surface, slot, texture, texture2)) return false;
    TriangleRun& run = b.runs[b.runCount];
    run.points = f.screen;
    run.corners = b.corners + 3 * b.triangles;
    run.colours = b.colours + b.triangles;
    run.uv = b.uv + 3 * b.triangles;
    run.uv2 = b.uv2 + 3 * b.triangles;
    run.count = 0;
    // As the record would carry them (bump-environment records carry no flags).
    run.blendFlags = slot == RunSlot::BumpEnvironment ? 0 : int32_t(surface.blendFlags);
    // Read only by the transparent kind, for which the record would hold the surface's.
    run.transparency = float(surface.transparency);
    run.texture = texture;
    run.texture2 = texture2;
    b.runSlots[b.runCount] = slot;
    b.steps[b.stepCount++] = Batch::Step{nullptr, nullptr, true, b.runCount};
    ++b.runCount;
    b.runSurface = &surface;
    return true;
}

// Appends polygon i (corner points c) to the run of its surface, opening one when the last step
// is not such a run; false when its surface cannot go by index. Inlined into the set-up loop:
// most triangles join the open run, and for them this is a few stores.
[[gnu::always_inline]] inline bool meshSurfaceObject::appendToRun(Frame& f, Batch& b, const SurfacePolygon& p,
                                                                  int32_t i, const int32_t* c) {
    const PolygonSurface& surface = *p.surface();
    if (b.runSurface != &surface && !openRun(f, b, surface)) return false;
    const int32_t at = b.triangles++;
    for (int k = 0; k < 3; ++k) b.corners[3 * at + k] = c[k];
    switch (surface.textureMask) {
        case 0: b.colours[at] = p.flatColour; break;
        case 1: lanes::wholeCoords(&p.imageCoords[0].u, &b.uv[3 * at].u); break;
        // A run's corners are the mesh's own points (setUpBatch matched them).
        case 2:
            for (int k = 0; k < 3; ++k) b.uv[3 * at + k] = texelOfPoint(f, c[k]);
            break;
        default:
            lanes::wholeCoords(&p.imageCoords[0].u, &b.uv[3 * at].u);
            for (int k = 0; k < 3; ++k) b.uv2[3 * at + k] = texelOfPoint(f, c[k]);
            break;
    }
    ++b.runs[b.runCount - 1].count;
    b.runLast[b.runCount - 1] = i;
    return true;
}

// Each drawn polygon's flat colour, and then its place in the batch: appended to the open run
// of its surface when its three corners are the mesh's projected, drawable points and the
// driver takes runs, else its record filled (and the record drawn if its surface draws).
void meshSurfaceObject::setUpBatch(Frame& f, Batch& b) {
    b.stepCount = b.runCount = b.triangles = 0;
    b.runSurface = nullptr;
    int32_t flat = 0;
    for (int32_t t = 0; t < b.takenCount; ++t) {
        const int32_t i = b.taken[t];
        SurfacePolygon& p = *f.polygons[i];
        const PolygonSurface& surface = *p.surface();
        const uint32_t mask = surface.textureMask;
        if (mask == 0) p.flatColour = shadeOf(b.cosine[flat++], surface.colour);

        const int32_t* c = f.corners ? f.corners + 3 * size_t(i) : nullptr;
        bool indexed = c != nullptr;
        for (int k = 0; indexed && k < 3; ++k)
            indexed = c[k] >= 0 && f.cloud[c[k]] == p.vertices[k];
        bool drawable = indexed;
        for (int k = 0; drawable && k < 3; ++k) drawable = f.screen[c[k]].row != kNotDrawableRow;

        if (f.byIndex && drawable && appendToRun(f, b, p, i, c)) continue;

        RenderPolygon* record = currentRecord = &p.pInfo;
        if (mask == 0) record->colour = p.flatColour;
        fillFromSurface(p, surface);
        // The textured fillers read their pictures unchecked: a surface whose map has no
        // picture (a texture chunk without an image) draws nothing rather than crash.
        if ((mask == 1 || mask == 2 || mask == 3) && !record->texture) continue;
        if (mask == 3 && !record->texture2) continue;
        if (mask > 3) continue;  // transparency and bump-only masks have no draw slot
        if (!indexed)
            drawable = drawableCorner(record->vertices[0]->position) &&
                       drawableCorner(record->vertices[1]->position) && drawableCorner(record->vertices[2]->position);
        DrawSlot slot = &RenderDriver::drawTextured;
        switch (mask) {
            case 0: slot = &RenderDriver::drawFlat; break;
            case 2:
                for (int k = 0; k < 3; ++k) record->uv[k] = texelOf(f, i, k, record->vertices[k]);
                break;
            case 3:
                for (int k = 0; k < 3; ++k) record->uv2[k] = texelOf(f, i, k, record->vertices[k]);
                record->blendFlags = 0;  // the record already holds both pictures
                slot = &RenderDriver::drawBumpEnvironment;
                break;
            default: break;
        }
        b.runSurface = nullptr;
        b.steps[b.stepCount++] = Batch::Step{record, slot, drawable, -1};
    }
}

// The batch's steps in polygon order while the next batch's polygons come into the cache.
// During each record's draw the current record is the one drawn; after a run, the record of
// its last polygon; after the batch, the last one set up.
void meshSurfaceObject::fillBatch(Frame& f, Batch& b, int32_t next) {
    const int32_t count = polygonCount();
    int32_t ahead = next;
    const int32_t end = std::min(count, next + kBatch);
    for (int32_t k = 0; k < b.stepCount; ++k) {
        if (ahead < end) prefetchPolygon(f.polygons[ahead++]);
        const Batch::Step& step = b.steps[k];
        if (step.record) {
            currentRecord = step.record;
            clipAndDraw(f.driver, step.slot, step.record, f.target, f.bias, step.drawable);
        } else {
            f.driver->drawRun(b.runSlots[step.run], b.runs[step.run], f.target, f.bias);
            currentRecord = &f.polygons[b.runLast[step.run]]->pInfo;
        }
    }
    if (b.takenCount > 0) currentRecord = &f.polygons[b.taken[b.takenCount - 1]]->pInfo;
    for (; ahead < end; ++ahead) prefetchPolygon(f.polygons[ahead]);
}
