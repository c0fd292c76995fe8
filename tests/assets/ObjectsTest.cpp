// Every object through the show's LWO reader and mesh builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GeneratedTree.h"
#include "assets/DataTree.h"
#include "MeshChecks.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "core/Bitmap.h"

namespace {

struct ShowObject {
    const char* path;
    int minTriangles, maxTriangles;
    int lengthAxis;      // 0 x, 1 y, 2 z: the axis whose extent is `length`
    double length;       // 0: not checked
    bool textured;       // a planar image map, else one flat colour
    double centreY = 0;  // where the bounding box's centre lies on y
    double centreX = 0;  // and on x
};

const ShowObject kObjects[] = {
    {"part2/boll.lwo", 500, 15000, 1, 2.0, true},
    {"part2/torus.lwo", 500, 15000, 0, 2.48, false},
    {"part2/ring.lwo", 500, 15000, 0, 2.0, false},
    {"part2/pearl.lwo", 200, 15000, 1, 2.0, true},
    // Part three scales its bull by 8.2 and turns it about its origin; part six draws the other
    // as it is.
    {"part2/bumpbull.lwo", 1500, 4000, 2, assets::kBumpBullLength, false, -assets::kBumpBullDrop,
     assets::kBumpBullRun},
    {"part2/gulbull.lwo", 1500, 4000, 2, 4.2, false},
    // A (2, 3) knot on a torus of radii 1.7 and 0.6, its tube 0.35 thick: 1.9 high.
    {"part5\\burk.lwo", 300, 15000, 1, 2 * (0.6 + 0.35), false},
};

}  // namespace

TEST(Objects, ReadAndBuildAsClosedMeshes) {
    InDirectory inTree(generatedTreeDir());
    for (const ShowObject& o : kObjects) {
        SCOPED_TRACE(o.path);
        LwoLoader loader;
        loader.load(o.path);
        LightwaveObject& lwo = *loader.object();
        ASSERT_GT(lwo.vertexCount(), 0);
        ASSERT_GE(lwo.surfaceCount(), 1);
        ASSERT_GE(lwo.polygonCount(), o.minTriangles);
        ASSERT_LE(lwo.polygonCount(), o.maxTriangles);

        std::vector<std::array<int, 3>> triangles;
        double volume = 0;
        for (int i = 0; i < lwo.polygonCount(); ++i) {
            const LightwavePolygon& p = *lwo.polygon(i);
            ASSERT_EQ(p.vertexCount(), 3) << "polygon " << i << ": the mesh builder keeps three corners";
            for (int k = 0; k < 3; ++k) ASSERT_LT(p.vertexIndex(k), lwo.vertexCount()) << "polygon " << i;
            ASSERT_GE(p.surfaceNumber(), 1);
            ASSERT_LE(p.surfaceNumber(), lwo.surfaceCount());
            triangles.push_back({p.vertexIndex(0), p.vertexIndex(1), p.vertexIndex(2)});
            const Vector& a = lwo.vertex(p.vertexIndex(0)).position;
            const Vector& b = lwo.vertex(p.vertexIndex(1)).position;
            const Vector& c = lwo.vertex(p.vertexIndex(2)).position;
            volume += dot(a, cross(b, c)) / 6;
        }
        EXPECT_EQ(closedSurfaceFault(triangles), "");
        // Outward winding is what the show lights and what its back-face test keeps.
        EXPECT_GT(volume, 0) << "wound inward";

        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (int i = 0; i < lwo.vertexCount(); ++i) {
            const Vector& p = lwo.vertex(i).position;
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
        const double centre[3] = {o.centreX, o.centreY, 0.0};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((lo[k] + hi[k]) / 2, centre[k], 0.01 * (hi[k] - lo[k]))
                << "not centred on axis " << k;
        EXPECT_NEAR(hi[o.lengthAxis] - lo[o.lengthAxis], o.length, 0.03 * o.length);

        const int polygons = lwo.polygonCount(), points = lwo.vertexCount();
        meshSurfaceObject* mesh = loader.createMesh();
        ASSERT_EQ(mesh->polygonCount(), polygons);
        const PolygonSurface* surface = mesh->polygon(0)->surface();
        ASSERT_NE(surface, nullptr);
        if (o.textured) {
            ASSERT_EQ(surface->textureMask, uint32_t(PolygonSurface::kImageBit));
            const PolygonTexture* map = surface->map(PolygonSurface::kImageMap);
            ASSERT_NE(map->image, nullptr);
            const uint32_t* px = map->image->pixels;
            EXPECT_GT(std::count_if(px, px + 256 * 256, [](uint32_t c) { return (c & 0xFFFFFF) != 0; }),
                      256 * 256 / 2)
                << "the texture did not load";
        } else {
            EXPECT_EQ(surface->textureMask, 0u);
            EXPECT_NE(surface->colour, 0u) << "an untextured object needs a colour";
        }
        // Smooth shading needs every point on some triangle and no face without area.
        mesh->computeVertexNormals();
        for (int i = 0; i < polygons; ++i)
            ASSERT_NEAR(mesh->polygon(i)->faceNormal.length(), 1.0, 1e-6) << "polygon " << i;
        for (int i = 0; i < points; ++i)
            ASSERT_NEAR(mesh->localVertex(i)->normal.length(), 1.0, 1e-6) << "point " << i;
        // Kept, as the show keeps its meshes: their destructor waits for a key on a terminal.
    }
}
