#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"
#include "parts/EndingPart.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
// The part's place in the show: the last 23 s.
constexpr float kStart = 230.4f;

class EndingPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new EndingPart());
        part->init(&frame);
        part->start = kStart;
    }

    // Renders at show time t with a fresh depth buffer, so that the depth left behind says
    // exactly which pixels this frame's wall covers.
    const Bitmap& renderFresh(float t) {
        part->driver()->clearDepth();
        part->render(&frame, t);
        return frame;
    }

    Bitmap frame{W, H};
    std::unique_ptr<EndingPart> part;
};

// Twice the signed area of (a, b, p): which side of the edge a -> b the point p lies on.
double side(const Vertex& a, const Vertex& b, double px, double py) {
    return (b.position.x - a.position.x) * (py - a.position.y) -
           (b.position.y - a.position.y) * (px - a.position.x);
}

TEST_F(EndingPartTest, IsOneSixteenPointWallFacingTheCameraWithNoActions) {
    ASSERT_EQ(part->scene()->objectCount(), 1);
    meshSurfaceObject* wall = part->wall();
    EXPECT_EQ(part->scene()->object(0), wall);
    EXPECT_EQ(wall->pointCount(), 16);
    EXPECT_EQ(wall->polygonCount(), 12);
    EXPECT_EQ(wall->polygon(0)->surface()->textureMask, 3u) << "bump gradient plus environment";
    const Vector& at = wall->position.getValue();
    EXPECT_EQ(at.x, 13.0);
    EXPECT_EQ(at.y, 0.0);
    EXPECT_EQ(at.z, 0.0);
    const Vector& eye = part->scene()->camera(0)->position.getValue();
    EXPECT_EQ(eye.z, -150.0);
    ASSERT_NE(part->actions, nullptr);
    EXPECT_EQ(part->actions->findAction("CAMERA1"), -1) << "the table has no names";
}

TEST_F(EndingPartTest, WallSwingsWithShowTimeAndAllItsTrianglesDrawOnBlack) {
    // Corners of the area the triangles cover: x from -50 to 25, y from -25 to 25 (points 4,
    // 7, 15 and 12 of the 4 x 4 grid, row by row).
    const int corners[4] = {4, 7, 15, 12};
    struct Case {
        float t;
        double heading;
    };
    const double halfPi = 1.5707963267948966;
    const Case cases[] = {
        {0.0f, 0.0},                // squarely facing the camera
        {float(halfPi), 1.0},       // a radian to one side
        {float(3 * halfPi), -1.0},  // and to the other
        {kStart + 7.0f, std::sin(double(kStart + 7.0f))},
    };
    for (const Case& c : cases) {
        const std::string at = "t = " + std::to_string(c.t);
        renderFresh(c.t);
        EXPECT_NEAR(part->wall()->rotation.getValue().y, c.heading, 1e-6) << at;

        Vertex screen[4];
        for (int k = 0; k < 4; ++k)
            screen[k] = part->driver()->project(part->wall()->point(corners[k])->position);
        // Depth of the two vertical edges: 150 facing, nearer and farther by |x| sin(heading)
        // when turned.
        const double zLeft = part->wall()->point(4)->position.z, zRight = part->wall()->point(7)->position.z;
        EXPECT_NEAR(std::fabs(zLeft - 150.0), 50.0 * std::fabs(std::sin(c.heading)), 1e-6) << at;
        EXPECT_NEAR(std::fabs(zRight - 150.0), 25.0 * std::fabs(std::sin(c.heading)), 1e-6) << at;

        // Distances in pixels from the edges of the projected quad, positive inside whichever
        // way it winds.
        const double winding = side(screen[0], screen[1], screen[2].position.x, screen[2].position.y) < 0 ? -1
                                                                                                          : 1;
        int inside = 0, covered = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                double d = 1e9;
                for (int k = 0; k < 4; ++k) {
                    const Vertex& a = screen[k];
                    const Vertex& b = screen[(k + 1) % 4];
                    const double len = std::hypot(b.position.x - a.position.x, b.position.y - a.position.y);
                    d = std::min(d, winding * side(a, b, x + 0.5, y + 0.5) / len);
                }
                const bool drawn = part->driver()->depthBuffer.at(x, y) != 0.0f;
                if (d < -2.0) {
                    ASSERT_EQ(frame.pixels[y * W + x], 0u)
                        << at << ": background at (" << x << ", " << y << ")";
                    ASSERT_FALSE(drawn) << at << ": outside the wall at (" << x << ", " << y << ")";
                } else if (d > 2.0) {
                    ++inside;
                    covered += drawn;
                }
            }
        }
        EXPECT_GT(inside, 20000) << at;
        EXPECT_EQ(covered, inside) << at << ": every triangle faces the camera and is drawn";
    }
}

TEST_F(EndingPartTest, PartTimeDoesNotMoveTheWallOnlyShowTimeDoes) {
    renderFresh(100.0f);
    const std::vector<uint32_t> first(frame.pixels, frame.pixels + W * H);
    part->start = 50.0f;
    renderFresh(100.0f);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), frame.pixels));
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
              20000)
        << "the relief is lit";
}

}  // namespace
