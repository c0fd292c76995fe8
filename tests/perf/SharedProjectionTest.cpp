// A mesh whose points are projected once per frame and shared by its triangles (its corner
// index is current) draws exactly what it draws when every triangle projects, and clips, its own
// corners: the same pixels and the same depth values, frame after frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Bitmap.h"
#include "engine/Camera.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"

namespace {

constexpr int kW = 256, kH = 128;
constexpr int kSide = 9;

Bitmap* patterned() {
    auto* b = new Bitmap(256, 256);
    for (int i = 0; i < 256 * 256; ++i) b->pixels[i] = uint32_t(i) * 2654435761u;
    return b;
}

// A sheet of 9 x 9 points that runs from behind the near plane (z = 1) to z = 41 and reaches
// well past the target's sides, two triangles a cell, flat-shaded and environment-mapped in
// turn. It lives to the end of the program, as the show's meshes do.
meshSurfaceObject* sheet(bool shared) {
    auto* mesh = new meshSurfaceObject;
    auto* flat = new PolygonSurface;
    flat->colour = 0x00C08040;
    auto* mirror = new PolygonSurface;
    auto* map = new PolygonTexture;
    map->setImage(patterned());
    mirror->setMap(PolygonSurface::kEnvironmentMap, map);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            mesh->addVertex((c - 4) * 9.0 + r * 0.7, (r - 4) * 2.5 + c * 0.3, 1.0 + r * 5.0 + (c % 3) * 0.9);
    for (int r = 0; r + 1 < kSide; ++r) {
        for (int c = 0; c + 1 < kSide; ++c) {
            const int a = r * kSide + c, b = a + 1, d = a + kSide, e = d + 1;
            const int corners[2][3] = {{a, b, d}, {b, e, d}};
            for (int k = 0; k < 2; ++k) {
                auto* p = new SurfacePolygon;
                for (int q : corners[k]) p->addVertex(mesh->point(q));
                p->setSurface((r + c + k) % 2 ? mirror : flat);
                mesh->addPolygon(p);
            }
        }
    }
    mesh->computeVertexNormals();  // builds the corner index
    // A point no triangle uses puts the index out of date: every triangle projects for itself.
    if (!shared) mesh->addVertex(0.0, 0.0, 50.0);
    mesh->scale.setValue(Vector(1, 1, 1));
    return mesh;
}

TEST(SharedProjection, SameFramesAsProjectingEachTriangle) {
    meshSurfaceObject* shared = sheet(true);
    meshSurfaceObject* own = sheet(false);
    ASSERT_NE(shared->cornerPoints(), nullptr);
    ASSERT_EQ(own->cornerPoints(), nullptr);

    Bitmap a(kW, kH), b(kW, kH);
    std::fill_n(a.pixels, kW * kH, 0u);
    std::fill_n(b.pixels, kW * kH, 0u);
    NewRenderDriver da(&a), db(&b);
    Camera camera;
    long drawn = 0;
    for (int frame = 1; frame <= 6; ++frame) {
        for (meshSurfaceObject* m : {shared, own}) {
            m->rotation.setValue(Vector(0.05 * frame, -0.08 * frame, 0.3 * frame));
            m->position.setValue(Vector(0.0, 0.0, 2.0 * frame - 6.0));
            m->updateTransform();
        }
        shared->render(&a, &da, &camera, 0.0, frame);
        own->render(&b, &db, &camera, 0.0, frame);
        for (int i = 0; i < kW * kH; ++i) {
            ASSERT_EQ(a.pixels[i], b.pixels[i]) << "frame " << frame << " pixel " << i;
            ASSERT_EQ(da.depthBuffer.data()[i], db.depthBuffer.data()[i])
                << "frame " << frame << " pixel " << i;
            drawn += a.pixels[i] != 0;
        }
    }
    EXPECT_GT(drawn, kW * kH / 2);  // the sheet covers much of the target in every frame
}

}  // namespace
