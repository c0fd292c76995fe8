#include <gtest/gtest.h>
#include <cmath>
#include "RasterTestScene.h"
#include "raster/BlendFlags.h"

// The perspective fillers against the exact perspective mapping: 1/z, u/z and v/z are affine in
// screen space, so the true texel at a screen point comes from solving that plane in double.
namespace {

struct Corner {
    double sx, sy, z, u, v;
};

// A triangle whose right edge is the vertical screen x = 37, its depth growing from 4 there to
// 40 at the far left corner (10 pixels left of the screen): every row near the top spans columns 0..36 (37 pixels, the left
// edge clipped) with strong perspective along the row.
const Corner kCorners[3] = {{-10, 0, 40, 0, 0}, {37, 0, 4, 250, 0}, {37, 200, 4, 250, 200}};

struct Truth {
    double w, u, v;
};

Truth truthAt(double x, double y) {
    const Corner &a = kCorners[0], &b = kCorners[1], &c = kCorners[2];
    const double det = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    const double l1 = ((x - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (y - a.sy)) / det;
    const double l2 = ((b.sx - a.sx) * (y - a.sy) - (x - a.sx) * (b.sy - a.sy)) / det;
    const double l0 = 1 - l1 - l2;
    auto mix = [&](double qa, double qb, double qc) { return l0 * qa + l1 * qb + l2 * qc; };
    const double w = mix(1 / a.z, 1 / b.z, 1 / c.z);
    return {w, mix(a.u / a.z, b.u / b.z, c.u / c.z) / w, mix(a.v / a.z, b.v / b.z, c.v / c.z) / w};
}

void place(TestTriangle& t, Bitmap* texture) {
    for (int i = 0; i < 3; ++i) t.at(i, kCorners[i].sx, kCorners[i].sy, kCorners[i].z).uv(i, float(kCorners[i].u), float(kCorners[i].v));
    t.polygon.texture = texture;
}

int drawnColumn(const TestScene& scene, int x, int y) { return int(scene.pixel(x, y) & 255); }

}  // namespace

TEST(Perspective, RunsOfSixteenStartFromDividedCoordinates) {
    auto texture = makeAddressTexture(0x01000000);
    TestScene scene;
    TestTriangle t;
    place(t, texture.get());
    scene.driver.drawPerspective(&t.polygon, &scene.target, 2);

    const int y = 10;
    EXPECT_EQ(scene.pixel(37, y), 0u) << "the span is 37 pixels wide";
    ASSERT_NE(scene.pixel(36, y), 0u);
    // Runs start at columns 0, 16 and 32 (the last one 5 pixels long); each starts from the
    // true texel and steps linearly to the next run's start.
    const int runStarts[] = {0, 16, 32, 37};
    for (int r = 0; r < 3; ++r) {
        const int from = runStarts[r], to = runStarts[r + 1];
        const double u0 = truthAt(from + 0.5, y + 0.5).u, u1 = truthAt(to + 0.5, y + 0.5).u;
        EXPECT_NEAR(drawnColumn(scene, from, y), u0, 1.0) << "run start " << from;
        for (int x = from; x < to; ++x) {
            const double linear = u0 + (u1 - u0) * (x - from) / (to - from);
            EXPECT_NEAR(drawnColumn(scene, x, y), linear, 1.0) << "column " << x;
        }
    }
    // Between run starts the linear steps part from the true curve: the runs are real.
    EXPECT_GT(std::fabs(drawnColumn(scene, 8, y) - truthAt(8.5, y + 0.5).u), 2.0);
    // v follows the rows.
    EXPECT_NEAR(int(scene.pixel(36, 100) >> 8 & 255), truthAt(36.5, 100.5).v, 1.0);
    // The depth buffer holds 1/z + bias like every other filler.
    EXPECT_NEAR(scene.depth(20, y), truthAt(20.5, y + 0.5).w + 2.0, 1e-5);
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
        if (perPixel)
            scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 0);
        else
            scene.driver.drawPerspective(&t.polygon, &scene.target, 0);
        EXPECT_EQ(scene.countPixelsNot(0x00FFFFFF), 0) << "the whole screen is inside the triangle";
    }
}

TEST(PerspectivePerPixel, FollowsThePerspectiveMappingAndStoresDepth) {
    auto texture = makeAddressTexture(0x01000000);
    TestScene scene;
    TestTriangle t;
    place(t, texture.get());
    scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 3);
    for (int y : {10, 60, 150}) {
        for (int x = 0; x < 37; ++x) {
            if (scene.pixel(x, y) == 0) continue;  // left of the long edge
            // The walk samples each column at the edge's fraction, not the centre: allow one
            // column's change of u.
            const Truth here = truthAt(x + 0.5, y + 0.5);
            const double slack = 1.0 + std::fabs(truthAt(x + 1.5, y + 0.5).u - here.u);
            EXPECT_NEAR(drawnColumn(scene, x, y), here.u, slack) << x << "," << y;
            EXPECT_NEAR(scene.depth(x, y), here.w + 3.0, 0.01) << x << "," << y;
        }
    }
}

TEST(PerspectivePerPixel, BlendedPolygonsDrawNothing) {
    auto texture = makeSolid(256, 256, 0x00FFFFFF);
    TestScene scene;
    TestTriangle t;
    place(t, texture.get());
    t.polygon.blendFlags = kBlendedBit | kBlendAdditive;
    scene.driver.drawPerspectivePerPixel(&t.polygon, &scene.target, 0);
    EXPECT_EQ(scene.countPixelsNot(0), 0);
}
