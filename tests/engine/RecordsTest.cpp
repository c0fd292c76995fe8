/*
 * Checks small engine pieces against fixed numbers: the projection of a camera-space point to the
 * screen, the normal a triangle gets from its vertices, the depth buffer's layout and clear flag,
 * and the random sequence. The tests stand alone, but the random generator keeps its state between
 * calls, so its test resets it before drawing.
 */
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "engine/DepthBuffer.h"
#include "engine/Projection.h"
#include "engine/Random.h"
#include "engine/RenderPolygon.h"

namespace {

struct ProjectionCase {
    int32_t width, height;
    Vector camera;
    double sx, sy;
};

// Both axes scale by the width, and y points up: for {0, 2.5, 10} at 512 x 256, x is 256 and y is
// 128 - 2.5 / 10 * 512 = 0.
TEST(Projection, ScalesBothAxesByWidth) {
    const ProjectionCase cases[] = {
        {512, 256, {0, 0, 10}, 256, 128},  {512, 256, {5, 0, 10}, 512, 128}, {512, 256, {0, 2.5, 10}, 256, 0},
        {512, 256, {-1, -1, 4}, 128, 256}, {5, 3, {0, 0, 1}, 2, 1},  // integer halves of an odd size
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera.x << " " << c.camera.y << " " << c.camera.z);
        const Vertex v = project(c.camera, c.width, c.height);
        EXPECT_DOUBLE_EQ(v.position.x, c.sx);
        EXPECT_DOUBLE_EQ(v.position.y, c.sy);
        EXPECT_EQ(v.position.z, c.camera.z);
        EXPECT_EQ(v.position.w, 1.0);
        EXPECT_EQ(v.normal.length(), 0.0);
    }
}

TEST(RenderPolygon, FaceNormalFollowsVertexOrder) {
    struct {
        Vertex p, q, r;
        double nz;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1},
        {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, 1},  // normalised
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, -1},
    };
    // The normal is the unit cross product of q - p and r - p, so swapping q and r turns (0, 0, 1)
    // into (0, 0, -1).
    for (auto& c : cases) {
        RenderPolygon polygon(&c.p, &c.q, &c.r);
        EXPECT_EQ(polygon.vertexCount, 3);
        EXPECT_EQ(polygon.vertices[1], &c.q);
        EXPECT_EQ(polygon.faceNormal.x, 0.0);
        EXPECT_EQ(polygon.faceNormal.y, 0.0);
        EXPECT_EQ(polygon.faceNormal.z, c.nz);
    }
}

TEST(DepthBuffer, StartsAndClearsToZero) {
    DepthBuffer depth(7, 3);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(depth.data()[i], 0.0f);
    depth.at(6, 2) = 3.25f;
    // Cells are row-major without padding: (6, 2) is 2 * 7 + 6 = 20, the last of the 21.
    EXPECT_EQ(depth.data()[20], 3.25f);
    EXPECT_EQ(&depth.row(1)[0], depth.data() + 7);
    depth.clear();
    for (int i = 0; i < 21; ++i) EXPECT_EQ(depth.data()[i], 0.0f);
}

// Readers may skip a clear buffer's loads, so every access that could write must end "clear".
TEST(DepthBuffer, KnowsWhetherAnythingCouldHaveWrittenSinceTheClear) {
    DepthBuffer depth(7, 3);
    EXPECT_TRUE(depth.isClear());
    // The const reference picks the const overloads; the writers below go through the non-const
    // ones, which end the clear state.
    const DepthBuffer& reader = depth;
    EXPECT_EQ(reader.at(6, 2) + reader.row(1)[0] + reader.data()[0], 0.0f);
    EXPECT_TRUE(depth.isClear()) << "reading writes nothing";

    const std::function<void()> writers[] = {[&] { depth.data()[3] = 1.0f; }, [&] { depth.row(2)[1] = 1.0f; },
                                             [&] { depth.at(0, 1) = 1.0f; }};
    for (const auto& write : writers) {
        depth.clear();
        ASSERT_TRUE(depth.isClear());
        write();
        EXPECT_FALSE(depth.isClear());
    }
}

TEST(Random, OneSequenceFromStateOne) {
    resetRandom();
    std::vector<int32_t> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(randomNumber());
    EXPECT_EQ(drawn, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = randomNumber();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    resetRandom();
    EXPECT_EQ(randomNumber(), 41);
}

}  // namespace
