// Mesh costs: vertex normals from the point-to-triangle index (part six recomputes them every
// frame) and one mesh render through the real driver.
#include <benchmark/benchmark.h>
#include <algorithm>
#include "engine/Camera.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

namespace {

// A rippled n x n sheet of 2 (n - 1)^2 triangles on one surface, one unit between points.
// Meshes and surfaces are kept to the end of the program, as in the show: their teardown
// prints trace lines into the benchmark's table.
meshSurfaceObject* sheet(int n, PolygonSurface* surface) {
    auto* mesh = new meshSurfaceObject;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) mesh->addVertex(j, i, (i * j) % 7 * 0.3);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = (i - 1) * n + j, b = i * n + j;
            const int corners[2][3] = {{a, b, a + 1}, {a + 1, b, b + 1}};
            for (const auto& c : corners) {
                auto* p = new SurfacePolygon;
                for (int k : c) p->addVertex(mesh->point(k));
                p->setSurface(surface);
                mesh->addPolygon(p);
            }
        }
    mesh->scale.setValue(Vector(1, 1, 1));
    mesh->updateTransform();
    return mesh;
}

void BM_VertexNormals(benchmark::State& state) {
    meshSurfaceObject* mesh = sheet(int(state.range(0)), new PolygonSurface);
    for (auto _ : state) {
        mesh->computeVertexNormals();
        benchmark::DoNotOptimize(mesh->point(0)->normal.z);
    }
    state.SetItemsProcessed(state.iterations() * mesh->polygonCount());
}
// 64 x 64 and 86 x 86 points (7938 and 14450 triangles): time per triangle stays flat.
BENCHMARK(BM_VertexNormals)->Arg(64)->Arg(86);

void BM_MeshRender(benchmark::State& state) {
    auto* surface = new PolygonSurface;
    surface->colour = 0xC0A080;
    if (state.range(0) == 2) {
        auto* map = new PolygonTexture;
        map->setImage(new Bitmap(256, 256));
        std::fill(map->image->pixels, map->image->pixels + 256 * 256, 0x406080u);
        surface->setMap(PolygonSurface::kEnvironmentMap, map);
    }
    meshSurfaceObject* mesh = sheet(86, surface);
    mesh->computeVertexNormals();
    Bitmap frame(512, 256);
    NewRenderDriver driver(&frame);
    Camera camera;
    camera.position.setValue(Vector(43, 43, -70));  // the whole sheet in view
    int bias = 0;
    for (auto _ : state) {
        mesh->render(&frame, &driver, &camera, 0.0, bias);
        if (++bias == 16) {
            bias = 0;
            driver.clearDepth();
        }
    }
    state.SetItemsProcessed(state.iterations() * mesh->polygonCount());
}
// Mask 0 (flat, lit from the eye) and mask 2 (environment-mapped).
BENCHMARK(BM_MeshRender)->Arg(0)->Arg(2);

}  // namespace
