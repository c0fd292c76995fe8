#include <algorithm>
#include <array>

#include "engine/TriangleRun.h"
#include "raster/FlatRules.h"
#include "raster/Lanes.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/TexturedRules.h"
#include "core/Bitmap.h"
#include "core/TextureTile.h"

// drawRun: a mesh's triangles by index, with their surface's state once for all of them. Each
// triangle is drawn exactly as the record slot would draw it (the same corners, attributes and
// rule); what a record slot decides per triangle from the surface (the blend kind, the rule,
// the pictures) is decided here once for the run.

namespace {

// The walk's corner records of triangle t, from the run's point arrays;
// attributes(k, values) fills corner k's attributes.
template <class Attr, int N, class Attributes>
[[gnu::always_inline]] inline void cornersOf(const TriangleRun& run, int32_t t, RasterVertex<Attr, N> (&out)[3],
                                             Attributes attributes) {
    const int32_t* c = run.corners + 3 * size_t(t);
    for (int k = 0; k < 3; ++k) {
        const ProjectedPoint& p = run.points[c[k]];
        out[k].x = p.x;
        out[k].y = p.y;
        out[k].fixedX = p.fixedX;
        out[k].row = p.row;
        out[k].values.w = p.w;
        attributes(k, out[k].values);
    }
}

// body(t, order) for each triangle t of the run that the fill would not leave at once, with its
// vertex order: the order and the off-target test are taken for a block of triangles at a time,
// several to a register, before any of them is filled.
template <class Body>
[[gnu::always_inline]] inline void forEachOnTarget(const TriangleRun& run, const SpanTarget& span, Body body) {
    constexpr int32_t kBlock = 64;
    uint8_t setUp[kBlock];
    for (int32_t first = 0; first < run.count; first += kBlock) {
        TriangleRun block = run;
        block.corners = run.corners + 3 * size_t(first);
        block.count = std::min(kBlock, run.count - first);
        lanes::triangleSetUp(block, span.width, span.height, setUp);
        for (int32_t k = 0; k < block.count; ++k)
            if (setUp[k] != lanes::kOffTarget) body(first + k, kVertexOrder.byComparisons[setUp[k]]);
    }
}

template <class Rule>
void fillFlatRun(const TriangleRun& run, const SpanTarget& span, uint32_t Rule::*) {
    forEachOnTarget(run, span, [&](int32_t t, const std::array<uint8_t, 3>& order) {
        RasterVertex<Fixed, 0> v[3];
        cornersOf(run, t, v, [](int, FlatValues&) {});
        fillInOrder<true>(v, order, span, Rule{run.colours[t]});
    });
}

template <class Rule>
void fillTexturedRun(const TriangleRun& run, const SpanTarget& span, const Rule& rule) {
    forEachOnTarget(run, span, [&](int32_t t, const std::array<uint8_t, 3>& order) {
        const TexCoord* uv = run.uv + 3 * size_t(t);
        RasterVertex<Fixed, 2> v[3];
        cornersOf(run, t, v, [uv](int k, TexturedValues& values) {
            values.a = {toFixed(uv[k].u), toFixed(uv[k].v)};
        });
        fillInOrder<true>(v, order, span, rule);
    });
}

// The two-texture fillers' test: counter-clockwise on screen (y down) faces away.
bool runTriangleFacesAway(const TriangleRun& run, int32_t t) {
    const int32_t* c = run.corners + 3 * size_t(t);
    const ProjectedPoint* p = run.points;
    const double ax = p[c[1]].x - p[c[0]].x, ay = p[c[1]].y - p[c[0]].y;
    const double bx = p[c[2]].x - p[c[1]].x, by = p[c[2]].y - p[c[1]].y;
    return ax * by - ay * bx < 0.0;
}

}  // namespace

void NewRenderDriver::drawRun(RunSlot slot, const TriangleRun& run, Bitmap* target, int32_t bias) {
    checkTarget(target);
    const SpanTarget span = spanTarget(target, bias);
    const BlendKind kind = blendKind(run.blendFlags);
    switch (slot) {
        case RunSlot::Flat:
            if (kind == BlendKind::Opaque) fillFlatRun(run, span, &FlatOpaque::colour);
            else if (kind == BlendKind::Additive) fillFlatRun(run, span, &FlatAdditive::colour);
            return;
        case RunSlot::Textured: {
            VT_ASSERT(run.texture && run.texture->pixels && run.texture->width >= kTextureSize &&
                          run.texture->height >= kTextureSize,
                      "textured run needs a 256 x 256 texture");
            if (kind == BlendKind::Unknown) return;
            const int32_t m = truncToInt(run.transparency);
            if (kind == BlendKind::Transparent && m == 255) return;
            const TexturedRule texture{run.texture->pixels};
            if (kind == BlendKind::Opaque || (kind == BlendKind::Transparent && m == 0))
                fillTexturedRun(run, span, TexturedOpaque{texture});
            else if (kind == BlendKind::Additive) fillTexturedRun(run, span, TexturedAdditive{texture});
            else if (m == 127 || m == 128) fillTexturedRun(run, span, TexturedHalf{texture});
            else fillTexturedRun(run, span, TexturedWeighted{texture, static_cast<uint32_t>(m) & 255u});
            return;
        }
        case RunSlot::BumpEnvironment: {
            VT_ASSERT(run.texture && run.texture2, "bump-environment run needs both pictures");
            if (run.blendFlags & kBlendedBit) return;
            const BumpEnvironment rule{run.texture->pixels, run.texture2->pixels};
            forEachOnTarget(run, span, [&](int32_t t, const std::array<uint8_t, 3>& order) {
                if (runTriangleFacesAway(run, t)) return;
                const TexCoord* uv = run.uv + 3 * size_t(t);
                const TexCoord* uv2 = run.uv2 + 3 * size_t(t);
                RasterVertex<Fixed, 4> v[3];
                cornersOf(run, t, v, [uv, uv2](int k, TwoTextureValues& values) {
                    values.a = {toFixed(uv[k].u), toFixed(uv[k].v), toFixed(uv2[k].u), toFixed(uv2[k].v)};
                });
                fillInOrder<true>(v, order, span, rule);
            });
            return;
        }
    }
}
