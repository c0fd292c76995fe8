#include "engine/RenderPolygon.h"
#include "raster/NewRenderDriver.h"
#include "raster/RasterAssert.h"
#include "raster/Texel.h"
#include "core/Bitmap.h"

// The perspective-correct texture fillers. Under perspective, u and v are not linear in screen
// space but u/z, v/z and 1/z are: both fillers interpolate those and divide to get the texel.
// The per-pixel one divides at every pixel; drawPerspective divides once per 16 pixels and steps
// the 16.16 coordinates linearly in between. Both keep 1/z + bias in the depth buffer, like
// every other filler, so they mix with the rest of a scene.
namespace {

// drawPerspective divides once per run of kRunLength pixels and steps linearly inside it; the
// steps are the run's differences shifted down by kRunShift.
constexpr int kRunShift = 4;
constexpr int kRunLength = 1 << kRunShift;

// w = 1/z, uz = u/z, vz = v/z.
struct Homogeneous {
    float w;
    float uz;
    float vz;
};

Homogeneous operator+(const Homogeneous& a, const Homogeneous& b) {
    return {a.w + b.w, a.uz + b.uz, a.vz + b.vz};
}
Homogeneous operator-(const Homogeneous& a, const Homogeneous& b) {
    return {a.w - b.w, a.uz - b.uz, a.vz - b.vz};
}
Homogeneous operator*(const Homogeneous& a, float s) { return {a.w * s, a.uz * s, a.vz * s}; }

// The 16.16 texture coordinates at a point, from one division: Z = 65536 / w.
struct TexturePoint {
    Fixed u;
    Fixed v;
};

TexturePoint divide(const Homogeneous& q) {
    const float z = 65536.0f / q.w;
    return {saturatingTrunc(q.uz * z, kFixedLimit), saturatingTrunc(q.vz * z, kFixedLimit)};
}

// What drawPerspective keeps for one triangle: where it draws and its constant gradients.
struct PerspectiveSetup {
    uint32_t* pixels;
    float* depth;
    const uint32_t* texture;
    int32_t width;
    int32_t height;
    float bias;
    Homogeneous dx;    // d/dx of w, uz, vz
    Homogeneous dxRun;  // over one run of kRunLength pixels
};

// count pixels with linearly stepped 16.16 coordinates; 1/z is exactly linear along the row,
// so the depth value steps by dw/dx.
void drawRun(const PerspectiveSetup& s, int64_t offset, int count, TexturePoint at, Fixed du, Fixed dv,
             float w) {
    uint32_t* pixels = s.pixels + offset;
    float* depth = s.depth + offset;
    for (int i = 0; i < count; ++i) {
        const float d = w + s.bias;
        if (d > depth[i]) {
            pixels[i] = texelAt(s.texture, at.u, at.v);
            depth[i] = d;
        }
        at.u += du;
        at.v += dv;
        w += s.dx.w;
    }
}

// One row between two edges (x in the half-pixel-shifted space); left holds w, uz, vz on the
// left edge. Each run starts from divided values, so rounding never carries from run to run.
void drawRow(const PerspectiveSetup& s, int32_t y, float leftX, float rightX, const Homogeneous& left) {
    int32_t cl = truncToInt(leftX);
    if (cl < 0) cl = 0;
    int32_t cr = truncToInt(rightX);
    if (cr > s.width) cr = s.width;
    int32_t n = cr - cl;
    if (n <= 0) return;

    // Step to the centre of pixel cl, which sits at x' = cl + 1.
    Homogeneous q = left + s.dx * (1.0f - (leftX - static_cast<float>(cl)));
    TexturePoint at = divide(q);
    int64_t offset = static_cast<int64_t>(y) * s.width + cl;
    while (n >= kRunLength) {
        const float w = q.w;
        q = q + s.dxRun;
        const TexturePoint next = divide(q);
        drawRun(s, offset, kRunLength, at, (next.u - at.u) >> kRunShift, (next.v - at.v) >> kRunShift, w);
        at = next;
        offset += kRunLength;
        n -= kRunLength;
    }
    if (n > 0) {
        const float w = q.w;
        q = q + s.dx * static_cast<float>(n);
        const TexturePoint next = divide(q);
        drawRun(s, offset, n, at, (next.u - at.u) / n, (next.v - at.v) / n, w);
    }
}

// The rows from..to-1 between a left and a right edge, both stepped after every row whether
// it was drawn or not.
struct PerspectiveEdges {
    float leftX, leftStep;
    float rightX, rightStep;
    Homogeneous left, leftValueStep;
};

void drawRows(const PerspectiveSetup& s, int32_t from, int32_t to, PerspectiveEdges& e) {
    for (int32_t y = from; y < to && y < s.height; ++y) {
        if (y >= 0) drawRow(s, y, e.leftX, e.rightX, e.left);
        e.leftX += e.leftStep;
        e.rightX += e.rightStep;
        e.left = e.left + e.leftValueStep;
    }
}

}  // namespace

void NewRenderDriver::drawPerspective(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    checkTextured(polygon, target, false);

    // Screen positions shifted by half a pixel, so that pixel centres sit on whole numbers + 1.
    struct Corner {
        float x, y;
        Homogeneous q;
    } c[3];
    for (int i = 0; i < 3; ++i) {
        const Vector& camera = polygon->vertices[i]->position;
        const Vector screen = project(camera).position;
        const float w = 1.0f / static_cast<float>(camera.z);
        c[i] = {static_cast<float>(screen.x) + 0.5f,
                static_cast<float>(screen.y) + 0.5f,
                {w, w * polygon->uv[i].u, w * polygon->uv[i].v}};
    }
    auto exchangeIfBelow = [&c](int a, int b) {
        if (c[a].y > c[b].y) std::swap(c[a], c[b]);
    };
    exchangeIfBelow(0, 1);
    exchangeIfBelow(0, 2);
    exchangeIfBelow(1, 2);

    const int32_t r0 = truncToInt(c[0].y), r1 = truncToInt(c[1].y), r2 = truncToInt(c[2].y);
    const int32_t c0 = truncToInt(c[0].x), c1 = truncToInt(c[1].x), c2 = truncToInt(c[2].x);
    if (r0 >= r2 || (c0 == c1 && c1 == c2)) return;

    // Constant screen-space gradients of w, uz and vz from the plane through the corners.
    const float dx1 = c[1].x - c[0].x, dy1 = c[1].y - c[0].y;
    const float dx2 = c[2].x - c[0].x, dy2 = c[2].y - c[0].y;
    const float area = dx2 * dy1 - dx1 * dy2;
    if (area == 0.0f) return;
    const Homogeneous dq1 = c[1].q - c[0].q, dq2 = c[2].q - c[0].q;
    const Homogeneous dqdx = (dq2 * dy1 - dq1 * dy2) * (1.0f / area);
    const Homogeneous dqdy = (dq1 * dx2 - dq2 * dx1) * (1.0f / area);

    const PerspectiveSetup s{
        target->pixels, depthBuffer.data(), polygon->texture->pixels, width, height, static_cast<float>(bias),
        dqdx,           dqdx * static_cast<float>(kRunLength)};

    const float s01 = c[1].y > c[0].y ? (c[1].x - c[0].x) / (c[1].y - c[0].y) : 0.0f;
    const float s02 = c[2].y > c[0].y ? (c[2].x - c[0].x) / (c[2].y - c[0].y) : 0.0f;
    const float s12 = c[2].y > c[1].y ? (c[2].x - c[1].x) / (c[2].y - c[1].y) : 0.0f;
    bool longEdgeRight = s02 > s01;
    if (c[0].y == c[1].y) longEdgeRight = c[0].x > c[1].x;
    if (c[1].y == c[2].y) longEdgeRight = c[2].x > c[1].x;

    // Row r is sampled at y' = r + 1, the pixel centre: step each edge there from its corner.
    const float p0 = 1.0f - (c[0].y - static_cast<float>(r0));
    const float p1 = 1.0f - (c[1].y - static_cast<float>(r1));
    // The values on a left edge of slope sl change by sl * d/dx + d/dy per row.
    auto leftValues = [&](const Corner& from, float slope, float prestep, PerspectiveEdges& e) {
        e.leftValueStep = dqdx * slope + dqdy;
        e.left = from.q + e.leftValueStep * prestep;
    };

    PerspectiveEdges e{};
    if (!longEdgeRight) {
        e.leftX = c[0].x + p0 * s02;
        e.leftStep = s02;
        leftValues(c[0], s02, p0, e);
        if (r0 < r1) {
            e.rightX = c[0].x + p0 * s01;
            e.rightStep = s01;
            drawRows(s, r0, r1, e);
        }
        if (r1 < r2) {
            e.rightX = c[1].x + p1 * s12;
            e.rightStep = s12;
            drawRows(s, r1, r2, e);
        }
    } else {
        e.rightX = c[0].x + p0 * s02;
        e.rightStep = s02;
        if (r0 < r1) {
            e.leftX = c[0].x + p0 * s01;
            e.leftStep = s01;
            leftValues(c[0], s01, p0, e);
            drawRows(s, r0, r1, e);
        }
        if (r1 < r2) {
            e.leftX = c[1].x + p1 * s12;
            e.leftStep = s12;
            leftValues(c[1], s12, p1, e);
            drawRows(s, r1, r2, e);
        }
    }
}

namespace {

// The plain perspective filler rides on the shared walk with float attributes uz and vz (1/z
// is the walk's own w); u and v are whole texels here, not 16.16.
using PerPixelValues = Interpolants<float, 2>;

struct PerPixelPerspective {
    const uint32_t* texture;
    void operator()(uint32_t& pixel, float& depth, float d, const PerPixelValues& at) const {
        const float z = 1.0f / at.w;
        pixel = texture[texelIndex(truncToInt(at.a[0] * z), truncToInt(at.a[1] * z))];
        depth = d;
    }
};

}  // namespace

void NewRenderDriver::drawPerspectivePerPixel(RenderPolygon* polygon, Bitmap* target, int32_t bias) {
    checkTextured(polygon, target, false);
    if (polygon->blendFlags & kBlendedBit) return;
    RasterVertex<float, 2> vertices[3];
    projectVertices(*polygon, vertices, [polygon](int i, PerPixelValues& values) {
        values.a = {values.w * polygon->uv[i].u, values.w * polygon->uv[i].v};
    });
    fillTriangle(vertices, spanTarget(target, bias), PerPixelPerspective{polygon->texture->pixels});
}
