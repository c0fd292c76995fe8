#include <gtest/gtest.h>

#include <cmath>

#include "RasterTestScene.h"
#include "raster/NearClipper.h"

namespace {

void expectPoint(const Vertex* v, double x, double y, double z) {
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->position.x, x);
    EXPECT_DOUBLE_EQ(v->position.y, y);
    EXPECT_DOUBLE_EQ(v->position.z, z);
}

void expectCoord(const TexCoord& c, float u, float v) {
    EXPECT_EQ(c.u, u);
    EXPECT_EQ(c.v, v);
}

// Twice the signed screen area of the triangle as the driver projects it.
double winding(const RenderPolygon& p) {
    Vector s[3];
    for (int i = 0; i < 3; ++i) {
        const Vector& c = p.vertices[i]->position;
        s[i] = Vector(c.x * kW / c.z, -c.y * kW / c.z, 0);
    }
    return (s[1].x - s[0].x) * (s[2].y - s[1].y) - (s[1].y - s[0].y) * (s[2].x - s[1].x);
}

}  // namespace

TEST(NearClipper, WholeTrianglesInFrontOrBehind) {
    struct Case {
        double z[3];
        bool drawFirst;
    };
    const Case cases[] = {{{5, 6, 7}, true}, {{4, 4, 4}, true}, {{1, 2, 3}, false}, {{3.999, 2, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z[0]);
        TestTriangle t;
        t.camera(0, 0, 0, c.z[0]).camera(1, 1, 0, c.z[1]).camera(2, 0, 1, c.z[2]);
        Vertex* before[3] = {t.polygon.vertices[0], t.polygon.vertices[1], t.polygon.vertices[2]};
        const ClipResult r = clipNear(&t.polygon);
        EXPECT_EQ(r.first, &t.polygon);
        EXPECT_EQ(r.drawFirst, c.drawFirst);
        EXPECT_FALSE(r.drawSecond);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.polygon.vertices[i], before[i]);
    }
}

// A NaN corner compares neither behind nor in front; such a triangle must reach no filler.
TEST(NearClipper, TrianglesWithACornerThatIsNotANumberAreNotDrawn) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const double corners[][3] = {{nan, 0, 5}, {0, nan, 5}, {0, 0, nan}, {inf, 0, 5}, {0, 0, -inf}};
    for (const auto& c : corners) {
        TestTriangle t;
        t.camera(0, c[0], c[1], c[2]).camera(1, 1, 0, 5).camera(2, 0, 1, 5);
        const ClipResult r = clipNear(&t.polygon);
        EXPECT_FALSE(r.drawFirst);
        EXPECT_FALSE(r.drawSecond);
    }
}

TEST(NearClipper, OneBehindGivesTwoTrianglesWithTheWindingKept) {
    // z = 2, 6, 6: vertex 0 is behind. Both cut points sit halfway along their edges.
    TestTriangle t;
    t.camera(0, 0, 0, 2).camera(1, 10, 0, 6).camera(2, 0, 10, 6);
    t.uv(0, 0, 0).uv(1, 20, 7).uv(2, 21.4f, -6.4f);
    t.uv2(0, 100, 100).uv2(1, 50, 0).uv2(2, 0, 51);
    Vertex* v1 = t.polygon.vertices[1];
    Vertex* v2 = t.polygon.vertices[2];
    auto texture = makeSolid(256, 256, 0), texture2 = makeSolid(256, 256, 0);
    t.polygon.colour = 0x00123456;
    t.polygon.blendFlags = 0x24;
    t.polygon.transparency = 64.5f;
    t.polygon.texture = texture.get();
    t.polygon.texture2 = texture2.get();
    const double originalWinding = winding(t.polygon);

    const ClipResult r = clipNear(&t.polygon);
    ASSERT_TRUE(r.drawFirst);
    ASSERT_TRUE(r.drawSecond);
    // First: vertex 0 moved to the plane on the edge toward vertex 2, coordinates cut to whole
    // texels toward zero (10.7, -3.2 -> 10, -3).
    EXPECT_EQ(r.first, &t.polygon);
    expectPoint(t.polygon.vertices[0], 0, 5, 4);
    EXPECT_EQ(t.polygon.vertices[1], v1);
    EXPECT_EQ(t.polygon.vertices[2], v2);
    expectCoord(t.polygon.uv[0], 10, -3);
    expectCoord(t.polygon.uv2[0], 50, 75);
    // Second: (vertex 1, Q2, Q1) with Q1 halfway from vertex 1 to vertex 0.
    const RenderPolygon& second = *r.second;
    EXPECT_EQ(second.vertexCount, 3);
    EXPECT_EQ(second.vertices[0], v1);
    EXPECT_EQ(second.vertices[1], t.polygon.vertices[0]);
    expectPoint(second.vertices[2], 5, 0, 4);
    expectCoord(second.uv[0], 20, 7);
    expectCoord(second.uv[1], 10, -3);
    expectCoord(second.uv[2], 10, 3);
    expectCoord(second.uv2[2], 75, 50);
    // It carries everything a draw slot reads.
    EXPECT_EQ(second.colour, 0x00123456u);
    EXPECT_EQ(second.blendFlags, 0x24);
    EXPECT_EQ(second.transparency, 64.5f);
    EXPECT_EQ(second.texture, texture.get());
    EXPECT_EQ(second.texture2, texture2.get());
    // Both halves keep the turning sense the back-face test reads.
    EXPECT_GT(originalWinding * winding(t.polygon), 0);
    EXPECT_GT(originalWinding * winding(second), 0);
}

TEST(NearClipper, TwoBehindMoveTheirCornersOntoThePlane) {
    struct Case {
        const char* what;
        double z[3];
        int kept;                 // the vertex in front
        double next[3], prev[3];  // where its neighbours move
    };
    // Corners at x = 0, 8, 16 in order; y = 0, so only x and z matter.
    const Case cases[] = {
        // 2, 3, 8: vertex 2 in front; vertex 0 moves along 0 -> 2, vertex 1 along 2 -> 1.
        {"z 2, 3, 8", {2, 3, 8}, 2, {16 - 16 * 4.0 / 6, 0, 4}, {16 - 8 * 4.0 / 5, 0, 4}},
        // 3, 4, 3: z = 4 counts as in front, k = 1; cut on edges 2 -> 1 and 1 -> 0.
        {"z 3, 4, 3", {3, 4, 3}, 1, {8, 0, 4}, {8, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTriangle t;
        for (int i = 0; i < 3; ++i) t.camera(i, 8.0 * i, 0, c.z[i]);
        Vertex* keptVertex = t.polygon.vertices[c.kept];
        const ClipResult r = clipNear(&t.polygon);
        EXPECT_TRUE(r.drawFirst);
        EXPECT_FALSE(r.drawSecond);
        EXPECT_EQ(t.polygon.vertices[c.kept], keptVertex);
        const int next = (c.kept + 1) % 3, prev = (c.kept + 2) % 3;
        expectPoint(t.polygon.vertices[next], c.next[0], c.next[1], c.next[2]);
        expectPoint(t.polygon.vertices[prev], c.prev[0], c.prev[1], c.prev[2]);
    }
}

TEST(NearClipper, ClippedPiecesDrawTheFrontPartOnly) {
    // A flat triangle reaching from z = 2 to z = 12 drawn through the clipper covers the same
    // screen area as its front part, and never the behind part that would project huge.
    TestScene scene;
    TestTriangle t;
    t.camera(0, -4, -2, 2).camera(1, 4, -2, 2).camera(2, 0, 3, 12);
    t.polygon.colour = 0x00FFFFFF;
    const ClipResult r = clipNear(&t.polygon);
    ASSERT_TRUE(r.drawFirst && r.drawSecond == false);
    scene.driver.drawFlat(r.first, &scene.target, 0);
    // The front part runs from the cut at z = 4 (x = +-3.2, y = -1: screen -153.6 and 665.6 on
    // row 256) up to the apex at z = 12 (screen 256, 0).
    EXPECT_EQ(scene.pixel(256, 200), 0x00FFFFFFu);
    EXPECT_EQ(scene.pixel(256, 2), 0x00FFFFFFu);
    EXPECT_EQ(scene.pixel(0, 20), 0u);
    EXPECT_EQ(scene.pixel(511, 20), 0u);
}
