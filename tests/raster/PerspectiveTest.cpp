#include <gtest/gtest.h>
#include <cmath>
#include "RasterTestScene.h"
#include "engine/RenderPolygon.h"

// The perspective fillers against the exact perspective mapping: 1/z, u/z and v/z are affine in
// screen space, so the true texel at a screen point comes from solving that plane in double.
namespace {

struct Corner {
    double sx, sy, z, u, v;
};

// A triangle whose near edge is the vertical screen x = 37, at depth 4, its far corner at depth
// 40 ten pixels left of the screen: every row near the top spans columns 0..36 (37 pixels, the
// far edge clipped at the border) with strong perspective along the row. Mirrored, the same
// triangle spans columns 475..511 with its long edge on the right.
struct Layout {
    Corner corners[3];
    int firstColumn;
};

const Layout kLeft = {{{-10, 0, 40, 0, 0}, {37, 0, 4, 250, 0}, {37, 200, 4, 250, 200}}, 0};
const Layout kRight = {{{522, 0, 40, 0, 0}, {475, 0, 4, 250, 0}, {475, 200, 4, 250, 200}}, 475};

struct Truth {
    double w, u, v;
};

Truth truthAt(const Layout& layout, double x, double y) {
    const Corner &a = layout.corners[0], &b = layout.corners[1], &c = layout.corners[2];
    const double det = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    const double l1 = ((x - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (y - a.sy)) / det;
    const double l2 = ((b.sx - a.sx) * (y - a.sy) - (x - a.sx) * (b.sy - a.sy)) / det;
    const double l0 = 1 - l1 - l2;
    auto mix = [&](double qa, double qb, double qc) { return l0 * qa + l1 * qb + l2 * qc; };
    const double w = mix(1 / a.z, 1 / b.z, 1 / c.z);
    return {w, mix(a.u / a.z, b.u / b.z, c.u / c.z) / w, mix(a.v / a.z, b.v / b.z, c.v / c.z) / w};
}

void place(TestTriangle& t, const Layout& layout, Bitmap* texture) {
    for (int i = 0; i < 3; ++i) {
        const Corner& c = layout.corners[i];
        t.at(i, c.sx, c.sy, c.z).uv(i, float(c.u), float(c.v));
    }
    t.polygon.texture = texture;
}

int drawnColumn(const TestScene& scene, int x, int y) { return int(scene.pixel(x, y) & 255); }

}  // namespace

TEST(Perspective, RunsOfSixteenStartFromDividedCoordinates) {
    auto texture = makeAddressTexture(0x01000000);
    for (const Layout* layout : {&kLeft, &kRight}) {
        SCOPED_TRACE(layout->firstColumn);
        TestScene scene;
        TestTriangle t;
        place(t, *layout, texture.get());
        scene.driver.drawPerspective(&t.polygon, &scene.target, 2);
        auto truth = [layout](double x, double y) { return truthAt(*layout, x, y); };

        const int y = 10, first = layout->firstColumn;
        int drawn = 0;
        for (int x = 0; x < kW; ++x) drawn += scene.pixel(x, y) != 0;
        EXPECT_EQ(drawn, 37);
        // Runs start 0, 16 and 32 pixels into the span (the last one 5 pixels long); each
        // starts from the true texel and steps linearly to the next run's start.
        const int runStarts[] = {0, 16, 32, 37};
        double farthestFromTruth = 0;
        for (int r = 0; r < 3; ++r) {
            const int from = first + runStarts[r], to = first + runStarts[r + 1];
            const double u0 = truth(from + 0.5, y + 0.5).u, u1 = truth(to + 0.5, y + 0.5).u;
            EXPECT_NEAR(drawnColumn(scene, from, y), u0, 1.0) << "run start " << from;
            for (int x = from; x < to; ++x) {
                const double linear = u0 + (u1 - u0) * (x - from) / (to - from);
                EXPECT_NEAR(drawnColumn(scene, x, y), linear, 1.0) << "column " << x;
                farthestFromTruth = std::max(farthestFromTruth,
                                             std::fabs(drawnColumn(scene, x, y) - truth(x + 0.5, y + 0.5).u));
            }
        }
        // Between run starts the linear steps part from the true curve: the runs are real.
        EXPECT_GT(farthestFromTruth, 2.0);
        // v comes from the same division at a run start.
        EXPECT_NEAR(int(scene.pixel(first + 16, y) >> 8 & 255), truth(first + 16.5, y + 0.5).v, 1.0);
        // The depth buffer holds 1/z + bias like every other filler.
        EXPECT_NEAR(scene.depth(first + 20, y), truth(first + 20.5, y + 0.5).w + 2.0, 1e-5);
    }
}

TEST(Perspective, DegenerateTrianglesDrawNothing) {
    struct Case {
        const char* what;
        double x[3], y[3];
    };
    const Case cases[] = {
        {"three corners in one column", {10.1, 10.3, 10.2}, {0, 50, 100}},
        {"all within one row", {0, 200, 100}, {5.1, 5.3, 5.2}},
        {"zero area", {0, 50, 100}, {0, 50, 100}},
    };
    auto texture = makeSolid(256, 256, 0x00FFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        TestTriangle t;
        for (int i = 0; i < 3; ++i) t.at(i, c.x[i], c.y[i], 8);
        t.polygon.texture = texture.get();
        scene.driver.drawPerspective(&t.polygon, &scene.target, 0);
        EXPECT_EQ(scene.countPixelsNot(0), 0);
    }
}

TEST(Perspective, BothFillersClipToTheTarget) {
    auto texture = makeSolid(256, 256, 0x00FFFFFF);
    for (bool perPixel : {false, true}) {
        SCOPED_TRACE(perPixel);
        TestScene scene;
        TestTriangle t;
        t.at(0, -3000, -2000, 8).at(1, 4000, -100, 6).at(2, 200, 3000, 4);
        t.polygon.texture = texture.get();
        if (perPixel) scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 0);
        else scene.driver.drawPerspective(&t.polygon, &scene.target, 0);
        EXPECT_EQ(scene.countPixelsNot(0x00FFFFFF), 0) << "the whole screen is inside the triangle";
    }
}

TEST(PerspectivePerPixel, FollowsThePerspectiveMappingAndStoresDepth) {
    auto texture = makeAddressTexture(0x01000000);
    TestScene scene;
    TestTriangle t;
    place(t, kLeft, texture.get());
    scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 3);
    for (int y : {10, 60, 150}) {
        for (int x = 0; x < 37; ++x) {
            if (scene.pixel(x, y) == 0) continue;  // left of the long edge
            // The walk samples each column at the edge's fraction, not the centre: allow one
            // column's change of u.
            const Truth here = truthAt(kLeft, x + 0.5, y + 0.5);
            const double slack = 1.0 + std::fabs(truthAt(kLeft, x + 1.5, y + 0.5).u - here.u);
            EXPECT_NEAR(drawnColumn(scene, x, y), here.u, slack) << x << "," << y;
            EXPECT_NEAR(scene.depth(x, y), here.w + 3.0, 0.01) << x << "," << y;
        }
    }
}

TEST(PerspectivePerPixel, BlendedPolygonsDrawNothing) {
    auto texture = makeSolid(256, 256, 0x00FFFFFF);
    TestScene scene;
    TestTriangle t;
    place(t, kLeft, texture.get());
    t.polygon.blendFlags = kBlendedBit | kBlendAdditive;
    scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 0);
    EXPECT_EQ(scene.countPixelsNot(0), 0);
}
