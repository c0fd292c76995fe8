/*
 * Builds meshes from pictures and LWO files written to a temporary directory, then compares
 * points, polygon corners, texture coordinates, surfaces and trace text with fixed values.
 * Pictures supplies the files, grid() the parameters and Constant the heights. The builders run
 * inside capture, whose result holds what they printed, and hand the mesh out through a pointer
 * declared outside the lambda. The test owns that mesh and deletes it, again inside capture.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <set>

#include "LwoBytes.h"
#include "TestSupport.h"
#include "engine/Random.h"
#include "lightwave/ObjectBuilders.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "core/Bitmap.h"

namespace {

struct Constant : HeightFunction {
    // Gives the same height at every position, so the expected points of a grid follow from its
    // spacing alone.
    explicit Constant(double h) : h(h) {}
    double heightAt(float, float) override { return h; }
    double h;
};

// The pictures a builder loads, as small files in a directory of their own.
struct Pictures {
    // Declared before the names because members are initialised in this order and the names are
    // made by calling dir.file.
    TempDir dir;
    std::string heights = dir.file("heights.pcx"), environment = dir.file("env.pcx"),
                texture = dir.file("texture.pcx");
    Pictures() {
        // Pixel values are made from the coordinates, so a pixel read back from a map tells which
        // column or row it came from.
        writePcx(heights, 256, 256, [](int x, int) { return uint32_t(x); });
        writePcx(environment, 256, 256, [](int, int y) { return uint32_t(y << 8); });
        writePcx(texture, 256, 256, [](int x, int y) { return uint32_t(x << 16 | y); });
    }
    std::string write(const std::string& name, const Bytes& bytes) const {
        std::string path = dir.file(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

// The tests call this inside the builder call's own argument, so the strings behind c_str(),
// temporaries included, live until the builder returns. With a size of 100, a resolution of 4 puts
// points 25 apart from -50 to 25; the edge at 50 gets none.
GridParameters grid(int orientation, Vector resolution, const std::string& image,
                    const std::string& environment, HeightFunction* h) {
    GridParameters g;
    g.orientation = orientation;
    g.size = Vector(100, 100, 100);
    g.resolution = resolution;
    g.image = image.c_str();
    g.environmentImage = environment.c_str();
    g.heightFunction = h;
    return g;
}

// Compares point pointers and not positions, so the polygon must refer to the mesh's own points.
// The order of the corners counts too, which pins the winding.
void expectCorners(const SurfacePolygon* p, const MeshObject& mesh, int a, int b, int c) {
    EXPECT_EQ(p->vertex(0), mesh.point(a));
    EXPECT_EQ(p->vertex(1), mesh.point(b));
    EXPECT_EQ(p->vertex(2), mesh.point(c));
}

}  // namespace

TEST(Builders, BumpWallGridPointsTrianglesAndTraces) {
    Pictures pictures;
    Constant flat(0);
    meshSurfaceObject* wall = nullptr;
    resetRandom();
    Captured c = capture([&] {
        wall = buildBumpEnvironmentGrid(
            grid(2, Vector(4, 4, 4), pictures.heights, pictures.environment, &flat));
    });
    ASSERT_EQ(wall->pointCount(), 16);
    const float expected[] = {-50, -25, 0, 25};
    // Points run along x first: point 6 is column 6 % 4 = 2 of row 6 / 4 = 1, at (0, -25, 0).
    for (int i = 0; i < 16; ++i) {
        const Vector& p = wall->localVertex(i)->position;
        EXPECT_EQ(p.x, expected[i % 4]) << i;
        EXPECT_EQ(p.y, expected[i / 4]) << i;
        EXPECT_EQ(p.z, 0.0) << i;
    }
    // 4 x 4 points enclose 3 x 3 cells, or 18 triangles. The first row of cells is left out, so 3
    // x 2 cells of two triangles give 12.
    ASSERT_EQ(wall->polygonCount(), 12);
    // Rows 1 to 3 only; both triangles of a cell wind the same way.
    expectCorners(wall->polygon(0), *wall, 4, 8, 5);
    expectCorners(wall->polygon(1), *wall, 5, 8, 9);
    expectCorners(wall->polygon(11), *wall, 11, 14, 15);
    const std::string tail = "eftye2\ngenerated object with: \n16 vertices \n12 polygons \n";
    // With a shorter trace the subtraction below would wrap and substr would throw.
    ASSERT_GE(c.out.size(), tail.size());
    EXPECT_EQ(c.out.substr(c.out.size() - tail.size()), tail);

    PolygonSurface* s = wall->polygon(0)->surface();
    // The value 1 marks the image map and 2 the environment map; the wall has both.
    EXPECT_EQ(s->textureMask, 3u);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(wall->polygon(i)->surface(), s);
    // Planar map over the wall: u from x, v from y.
    EXPECT_EQ(wall->polygon(0)->imageCoords[0].u, 0.0f);  // (-50, -25)
    // y = -25 is a quarter of the way along: 0.25 * 255 = 63.75, of which the whole part is
    // expected.
    EXPECT_EQ(wall->polygon(0)->imageCoords[0].v, 63.0f);
    EXPECT_EQ(wall->polygon(0)->imageCoords[2].u, 63.0f);  // (-25, -25)
    EXPECT_EQ(std::fabs(wall->point(5)->normal.z), 1.0);
    EXPECT_EQ(wall->scale.getValue().y, 1.0);
    // Each corner's coordinates drew two numbers from the program's sequence.
    int32_t next = randomNumber();
    // The number just drawn must equal the one that follows 12 * 3 * 2 = 72 draws from a fresh
    // start. It has to be taken before this reset, and another draw in between would shift the
    // count.
    resetRandom();
    for (int i = 0; i < 12 * 3 * 2; ++i) randomNumber();
    EXPECT_EQ(next, randomNumber());
    capture([&] { delete wall; });
}

TEST(Builders, TexturedGroundGridRunsAlongXAndZ) {
    Pictures pictures;
    Constant seven(7);
    meshSurfaceObject* ground = nullptr;
    // The 99 is the resolution along y, which does not affect a ground grid: 4 along x times 4
    // along z makes 16 points.
    Captured c = capture(
        [&] { ground = buildTexturedGrid(grid(1, Vector(4, 99, 4), pictures.texture, "", &seven)); });
    ASSERT_EQ(ground->pointCount(), 16);
    EXPECT_EQ(ground->localVertex(6)->position.x, 0.0);
    EXPECT_EQ(ground->localVertex(6)->position.y, 7.0);
    EXPECT_EQ(ground->localVertex(6)->position.z, -25.0);
    ASSERT_EQ(ground->polygonCount(), 12);
    // The second triangle of a cell winds the other way.
    expectCorners(ground->polygon(0), *ground, 4, 8, 5);
    expectCorners(ground->polygon(1), *ground, 5, 9, 8);
    const SurfacePolygon* p = ground->polygon(1);
    // Corner 0 is point 5 and corner 1 is point 9, one row further along z, where 0.5 * 255 =
    // 127.5 gives 127.
    EXPECT_EQ(p->imageCoords[0].u, 63.0f);   // x = -25
    EXPECT_EQ(p->imageCoords[0].v, 63.0f);   // z = -25
    EXPECT_EQ(p->imageCoords[1].v, 127.0f);  // z = 0
    PolygonSurface* s = p->surface();
    EXPECT_EQ(s->textureMask, 1u);
    EXPECT_EQ(s->map(PolygonSurface::kImageMap)->image->pixels[2 * 256 + 3], uint32_t(3 << 16 | 2));
    EXPECT_EQ(c.out.find("eftye2"), std::string::npos);
    EXPECT_NE(c.out.find("16 vertices \n12 polygons \n"), std::string::npos);
    capture([&] { delete ground; });
}

TEST(Builders, GridsWithoutTrianglesOrGeometry) {
    Pictures pictures;
    Constant flat(0);
    struct Case {
        int orientation;
        Vector resolution;
        int points;
    } cases[] = {{2, Vector(3, 2, 3), 6}, {1, Vector(5, 5, 1), 5}, {0, Vector(4, 4, 4), 0}};
    // Triangles start at point row 1, so a wall of 3 x 2 points has 6 points but no cell to fill,
    // and a ground with a single row along z has 5 points and no cell either. Orientation 0 makes
    // no points, yet a mesh is still returned.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.orientation);
        meshSurfaceObject* mesh = nullptr;
        Captured c = capture([&] {
            mesh = buildBumpEnvironmentGrid(
                grid(k.orientation, k.resolution, pictures.heights, pictures.environment, &flat));
        });
        EXPECT_EQ(mesh->pointCount(), k.points);
        EXPECT_EQ(mesh->polygonCount(), 0);
        EXPECT_NE(
            c.out.find("generated object with: \n" + std::to_string(k.points) + " vertices \n0 polygons \n"),
            std::string::npos);
        capture([&] { delete mesh; });
    }
}

TEST(Builders, BumpObjectWrapsTheGradientByDirection) {
    Pictures pictures;
    // The points lie one unit along +y, +x, +z and -z, in that order; the second polygon has the
    // -z point as its last corner.
    std::string object = pictures.write("three.lwo",
                                        lwob(Bytes()
                                                 .chunk("PNTS", points({0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1}))
                                                 .chunk("POLS", polygons({{0, 1, 2}, {1, 0, 3}}))
                                                 .chunk("SURF", Bytes().name("Own"))));
    meshSurfaceObject* mesh = nullptr;
    Captured c = capture([&] {
        mesh = loadBumpEnvironmentObject(object.c_str(), pictures.heights.c_str(),
                                         pictures.environment.c_str());
    });
    ASSERT_EQ(mesh->polygonCount(), 2);
    // 63.75 and 127.5 are a quarter and a half of 255 with the fraction kept, where the grids
    // expect whole numbers.
    const TexCoord* uv = mesh->polygon(0)->imageCoords;
    EXPECT_EQ(uv[0].u, 0.0f);
    EXPECT_EQ(uv[0].v, 0.0f);
    EXPECT_EQ(uv[1].u, 0.0f);
    EXPECT_EQ(uv[1].v, 63.75f);
    EXPECT_EQ(uv[2].u, 127.5f);
    EXPECT_EQ(uv[2].v, 0.0f);
    EXPECT_EQ(mesh->polygon(1)->imageCoords[2].u, -127.5f);  // straight down -z, not wrapped
    PolygonSurface* s = mesh->polygon(0)->surface();
    EXPECT_EQ(s, mesh->polygon(1)->surface());
    EXPECT_EQ(s->textureMask, 3u);
    EXPECT_NE(s->map(PolygonSurface::kImageMap)->image, nullptr);
    EXPECT_GT(mesh->point(0)->normal.length(), 0.99);
    // The height picture goes once its gradient map is made.
    EXPECT_EQ(c.out.substr(c.out.size() - 36), "deallocated internal Bitmap buffer \n");
    capture([&] { delete mesh; });
}

// An object that gives no polygon (no file, or none in it) makes an empty mesh; the surface made
// for it, with its maps and their pictures, still goes when the mesh goes.
TEST(Builders, AnEmptyMeshFreesTheSurfaceNoPolygonTook) {
    Pictures pictures;
    const std::string noPolygons =
        pictures.write("points.lwo", lwob(Bytes().chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))));
    const struct {
        const char* what;
        // Held as a function so that the build runs inside capture in the loop, not while the
        // table is set up.
        std::function<meshSurfaceObject*()> build;
        int maps;  // the environment map, and the bump object's gradient map
    } cases[] = {
        {"environment object, no polygons",
         [&] { return loadEnvironmentMappedObject(noPolygons.c_str(), pictures.environment.c_str()); }, 1},
        {"environment object, no file",
         [&] { return loadEnvironmentMappedObject("/nonexistent/x.lwo", pictures.environment.c_str()); }, 1},
        {"bump object, no polygons",
         [&] {
             return loadBumpEnvironmentObject(noPolygons.c_str(), pictures.heights.c_str(),
                                              pictures.environment.c_str());
         },
         2},
    };
    for (const auto& c : cases) {
        meshSurfaceObject* mesh = nullptr;
        capture([&] { mesh = c.build(); });
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->polygonCount(), 0) << c.what;
        const Captured gone = capture([&] { delete mesh; });
        // Exactly one: none would mean the unused surface leaked, two that it was deleted twice.
        EXPECT_EQ(occurrences(gone.out, "about to delete a polygon surface \n"), 1) << c.what << "\n" << gone.out;
        EXPECT_EQ(occurrences(gone.out, "now i should delete an image \n"), c.maps) << c.what << "\n" << gone.out;
    }
}

TEST(Builders, EnvironmentObjectDrawsEveryPolygonWithOneSurface) {
    Pictures pictures;
    // The second argument is the surface number, which LWOB counts from 1: one polygon uses A and
    // two use B, all in one POLS chunk.
    Bytes pols = polygons({{0, 1, 2}}, 1);
    pols.raw(polygons({{2, 1, 0}, {0, 2, 1}}, 2));
    std::string object = pictures.write(
        "two.lwo", lwob(Bytes()
                            .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                            .chunk("POLS", pols)
                            .chunk("SURF", Bytes().name("A").sub("COLR", Bytes().u8(255).u8(0).u8(0).u8(0)))
                            .chunk("SURF", Bytes().name("B"))));
    meshSurfaceObject* mesh = nullptr;
    capture([&] { mesh = loadEnvironmentMappedObject(object.c_str(), pictures.environment.c_str()); });
    ASSERT_EQ(mesh->polygonCount(), 3);
    std::set<PolygonSurface*> surfaces;
    for (int i = 0; i < 3; ++i) surfaces.insert(mesh->polygon(i)->surface());
    ASSERT_EQ(surfaces.size(), 1u);
    PolygonSurface* s = *surfaces.begin();
    EXPECT_EQ(s->textureMask, 2u);
    // Surface A is red in its COLR, so 0 shows that the file's colour is not taken over.
    EXPECT_EQ(s->colour, 0u);
    EXPECT_EQ(s->map(PolygonSurface::kEnvironmentMap)->image->pixels[5 * 256], uint32_t(5 << 8));
    EXPECT_EQ(mesh->position.getValue().x, 0.0);
    EXPECT_EQ(mesh->scale.getValue().z, 1.0);
    capture([&] { delete mesh; });
}
