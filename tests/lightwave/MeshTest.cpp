/*
 * Checks how a LightWave object held in memory becomes a mesh: which points and polygons survive,
 * which surface a polygon gets, how normals are computed and how the mesh is taken apart. A
 * typical test builds a small file from byte chunks, turns it into a mesh with meshFrom, compares
 * fields or traces, and gives it back through destroy. Normals are held to exact equality against
 * plain reference sums written out here, so rounding counts. The later tests cover transform
 * order, rejected polygons and capacity limits.
 */
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "LwoBytes.h"
#include "TestSupport.h"
#include "core/PixelOps.h"
#include "engine/Matrix.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/MeshSurfaceObject.h"

namespace {

// The loader lives only for this call, so the mesh must stand on its own once it is returned; the
// caller owns it and ends with destroy. Loading and building share one capture, so traces holds
// the output of both, with name as the prefix of the loader's messages.
meshSurfaceObject* meshFrom(const Bytes& file, Captured* traces = nullptr, const char* name = "mesh.lwo") {
    LwoLoader loader;
    meshSurfaceObject* mesh = nullptr;
    Captured c = capture([&] {
        loader.loadFromMemory(file.data.data(), file.size(), name);
        mesh = loader.createMesh();
    });
    if (traces) *traces = c;
    return mesh;
}

void destroy(meshSurfaceObject* mesh, Captured* traces = nullptr) {
    Captured c = capture([&] { delete mesh; });
    if (traces) *traces = c;
}

Bytes surf(const char* name) { return Bytes().name(name); }

// The direct definition: for every point, search every polygon for it.
Vector directNormal(const MeshObject& mesh, const Vertex* point) {
    // A polygon naming the point at two corners adds its normal twice. The sum runs in polygon
    // order, then corner order; floating-point addition depends on order, so the mesh has to add
    // in a way that rounds the same.
    Vector sum(0, 0, 0);
    for (int p = 0; p < mesh.polygonCount(); ++p)
        for (int k = 0; k < 3; ++k)
            if (mesh.polygon(p)->vertex(k) == point) sum = sum + mesh.polygon(p)->faceNormal;
    // Opposite faces can cancel and an unused point gathers nothing; normalising that zero sum
    // would divide by zero.
    return sum.length() > 0 ? sum.normalise() : sum;
}

// computeVertexNormals has to run first, because it also refreshes the face normals that
// directNormal adds up. A failed ASSERT leaves only this helper, and the calling test runs on.
void expectNormalsMatchDirectSearch(MeshObject& mesh) {
    mesh.computeVertexNormals();
    for (int i = 0; i < mesh.pointCount(); ++i) {
        Vector d = directNormal(mesh, mesh.point(i));
        ASSERT_EQ(mesh.point(i)->normal.x, d.x) << i;
        ASSERT_EQ(mesh.point(i)->normal.y, d.y) << i;
        ASSERT_EQ(mesh.point(i)->normal.z, d.z) << i;
        ASSERT_EQ(mesh.localVertex(i)->normal.z, d.z) << i;
    }
}

// The unit cube as 12 triangles, wound outwards.
Bytes cube() {
    Bytes pts = points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
    // With edges b - a and c - b, the first triangle (0, 3, 2) gives (0, 1, 0) x (1, 0, 0) = (0,
    // 0, -1), pointing out of the z = 0 face. Reversing a triangle's corners would flip its normal
    // and upset the corner sums.
    Bytes pols = polygons({{0, 3, 2},
                           {0, 2, 1},
                           {4, 5, 6},
                           {4, 6, 7},
                           {0, 1, 5},
                           {0, 5, 4},
                           {3, 7, 6},
                           {3, 6, 2},
                           {0, 4, 7},
                           {0, 7, 3},
                           {1, 2, 6},
                           {1, 6, 5}});
    return lwob(Bytes().chunk("PNTS", pts).chunk("POLS", pols).chunk("SURF", surf("S")));
}

}  // namespace

TEST(Mesh, QuadsBecomeTheirFirstTriangleOnTheNamedSurface) {
    Bytes pols = polygons({{0, 1, 2, 3}});
    pols.raw(Bytes().u16(3).u16(3).u16(2).u16(1).u16(2));  // triangle (3, 2, 1) on surface 2
    meshSurfaceObject* mesh = meshFrom(
        lwob(Bytes()
                 .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}))
                 .chunk("POLS", pols)
                 .chunk("SURF", surf("A").sub("COLR", Bytes().u8(1).u8(2).u8(3).u8(0)))
                 .chunk("SURF", surf("B").sub("COLR", Bytes().u8(9).u8(8).u8(7).u8(0)))));
    // The quad's fourth corner is dropped from the polygon, but its point stays in the mesh and
    // the second polygon uses it.
    ASSERT_EQ(mesh->pointCount(), 4);
    ASSERT_EQ(mesh->polygonCount(), 2);
    SurfacePolygon* quad = mesh->polygon(0);
    EXPECT_EQ(quad->getVertexCount(), 3);
    EXPECT_EQ(quad->vertex(0), mesh->point(0));
    EXPECT_EQ(quad->vertex(2), mesh->point(2));
    // Surface numbers count from 1 in the order of the SURF chunks, so 1 is A and 2 is B. The
    // first three COLR bytes pack high to low: 1, 2, 3 becomes 0x010203.
    EXPECT_EQ(quad->surface()->colour, 0x010203u);
    EXPECT_EQ(mesh->polygon(1)->vertex(0), mesh->point(3));
    EXPECT_EQ(mesh->polygon(1)->surface()->colour, 0x090807u);
    // Points keep the file's positions; the channels start at the identity placement.
    EXPECT_EQ(mesh->localVertex(2)->position.y, 1.0);
    EXPECT_EQ(mesh->scale.getValue().x, 1.0);
    EXPECT_EQ(mesh->position.getValue().x, 0.0);
    EXPECT_TRUE(mesh->isEnabled(0));
    destroy(mesh);
}

TEST(Mesh, FaceNormalOfTheUnitTriangle) {
    meshSurfaceObject* mesh = meshFrom(lwob(Bytes()
                                                .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                                                .chunk("POLS", polygons({{0, 1, 2}, {0, 0, 1}}))
                                                .chunk("SURF", surf("S"))));
    // The edges give (1, 0, 0) x (-1, 1, 0) = (0, 0, 1). This is a reference into the mesh, so it
    // is read before destroy.
    const Vector& n = mesh->polygon(0)->faceNormal;
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, 1.0);
    // A degenerate triangle gets the zero normal, not NaN.
    EXPECT_EQ(mesh->polygon(1)->faceNormal.length(), 0.0);
    destroy(mesh);
}

TEST(Mesh, SharedSurfaceIsDeletedOnceWithTheFirstPolygon) {
    Captured traces;
    meshSurfaceObject* mesh = meshFrom(lwob(Bytes()
                                                .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                                                .chunk("POLS", polygons({{0, 1, 2}, {2, 1, 0}, {1, 2, 0}}))
                                                .chunk("SURF", surf("S"))));
    EXPECT_EQ(mesh->polygon(0)->surface(), mesh->polygon(2)->surface());
    destroy(mesh, &traces);
    EXPECT_EQ(occurrences(traces.out, "about to delete a polygon surface \n"), 1);
    EXPECT_EQ(occurrences(traces.out, "del surfpoly {\n"), 3);
    const std::string first =
        "about to execute meshSurfaceObject destructor \n"
        "about to delete a mesh object \n"
        "del surfpoly {\n"
        "about to delete a polygon surface \n"
        "done deleting a polygon surface \n"
        "about to try imageCoords \n"
        "about to try envCoords \n"
        "about to try bumpCoords \n"
        "about to try transpCoords \n"
        "about to try pInfo \n"
        "} del surfpoly \n"
        "del surfpoly {\n"
        "about to try imageCoords \n";
    // Only the start of the output is compared. It reaches just far enough into the second polygon
    // to show imageCoords following its opening line directly, with no surface deleted in between.
    EXPECT_EQ(traces.out.substr(0, first.size()), first);
}

TEST(Mesh, VertexNormalsFromTheIndexEqualTheDirectSearch) {
    VT_NEEDS_SHARED_TESTDATA();
    meshSurfaceObject* mesh = meshFrom(cube());
    expectNormalsMatchDirectSearch(*mesh);
    // A cube corner's normal leans equally along its three faces.
    const Vector& corner = mesh->point(6)->normal;  // (1, 1, 1)
    EXPECT_NEAR(corner.x, corner.y, 1e-12);
    EXPECT_GT(corner.z, 0.0);
    destroy(mesh);

    LwoLoader loader;
    capture([&] {
        loader.load(VT_SHARED_TESTDATA "/lightwave/sphere_with_mat_gloss_10pc.lwo");
        mesh = loader.createMesh();
    });
    ASSERT_EQ(mesh->polygonCount(), 288);
    expectNormalsMatchDirectSearch(*mesh);
    destroy(mesh);
}

TEST(Mesh, NormalsFollowMovedPointsAndUnusedPointsGetZero) {
    Bytes file = lwob(Bytes()
                          .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}))
                          .chunk("POLS", polygons({{0, 1, 2}, {0, 2, 1}, {0, 1, 2}}))
                          .chunk("SURF", surf("S")));
    meshSurfaceObject* mesh = meshFrom(file);
    mesh->computeVertexNormals();
    EXPECT_EQ(mesh->point(3)->normal.length(), 0.0);
    EXPECT_EQ(mesh->point(0)->normal.z, 1.0);  // two up, one down
    // Moving a point and recomputing uses the same index with the new face normals.
    mesh->point(1)->position = Vector(0, 0, 1);
    // With point 1 at (0, 0, 1), polygon 0 gives (0, 0, 1) x (0, 1, -1) = (-1, 0, 0) and polygon 1
    // the opposite, so point 0 sums to -1 + 1 - 1 = -1 along x. The helper does the recomputing.
    expectNormalsMatchDirectSearch(*mesh);
    EXPECT_EQ(mesh->point(0)->normal.x, -1.0);  // two of the three now face -x
    destroy(mesh);
}

// The normals are normalised two at a time (SSE2) or one to a register (AVX2): every polygon's
// and point's must keep the bits of the one-at-a-time arithmetic on each path, for odd counts
// (a lone last lane) and for the shapes whose length is zero, not a number or infinite.
TEST(Mesh, NormalsKeepTheOneAtATimeBitsForEveryShape) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    Bytes file = lwob(Bytes()
                          .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 1, 7, 0, 0, 1, 5, 5, 5}))
                          .chunk("POLS", polygons({{0, 1, 2}, {0, 1, 3}, {0, 2, 4}, {1, 4, 5}, {2, 5, 6}}))
                          .chunk("SURF", surf("S")));
    meshSurfaceObject* mesh = meshFrom(file);
    ASSERT_EQ(mesh->polygonCount(), 5);
    // Bits are compared because == will not do: NaN is unequal to itself, and -0.0 equals 0.0
    // though their bits differ.
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto expectSame = [&](const Vector& got, const Vector& want, const char* what, int i) {
        EXPECT_EQ(bits(got.x), bits(want.x)) << what << " " << i;
        EXPECT_EQ(bits(got.y), bits(want.y)) << what << " " << i;
        EXPECT_EQ(bits(got.z), bits(want.z)) << what << " " << i;
        EXPECT_EQ(got.w, 1.0) << what << " " << i;
    };
    // Polygon 1 is a line (zero length); point 6 then goes infinite, point 4 not a number, and
    // point 5 so large that the squares overflow.
    const Vector moves[][3] = {{Vector(3, 1, 7), Vector(0, 0, 1), Vector(5, 5, 5)},
                               {Vector(3, 1, 7), Vector(0, 0, 1), Vector(inf, 5, 5)},
                               {Vector(nan, 1, 7), Vector(1e300, 0, 1), Vector(5, 5, 5)}};
    // The row path outlives this test, so the one in force is kept and set again after the loops.
    // The checks inside are EXPECTs, so a failed comparison still reaches that line.
    const pixelops::RowPath before = pixelops::activeRowPath();
    for (pixelops::RowPath path : {pixelops::RowPath::Sse2, pixelops::RowPath::Avx2}) {
        // A false return means the path was not taken, so it is passed over rather than tested
        // under the wrong name.
        if (!pixelops::useRowPath(path)) continue;
        SCOPED_TRACE(pixelops::rowPathName(path));
        for (const auto& move : moves) {
            // All three points are set for each row, so no infinity or NaN is carried over to the
            // next row or path. The first row holds their positions from the file.
            for (int k = 0; k < 3; ++k) mesh->point(4 + k)->position = move[k];
            mesh->computeVertexNormals();
            for (int p = 0; p < mesh->polygonCount(); ++p) {
                const SurfacePolygon& polygon = *mesh->polygon(p);
                const Vector& a = polygon.vertices[0]->position;
                const Vector& b = polygon.vertices[1]->position;
                const Vector& c = polygon.vertices[2]->position;
                // The reference uses the edges b - a and c - b; c - a would give the same normal
                // on paper but could round differently. In the last row polygon 4 has a cross
                // product near (-9, -5e300, 4e300), whose squares pass the largest double, about
                // 1.8e308.
                expectSame(polygon.faceNormal, unitOrZero(cross(b - a, c - b)), "polygon", p);
            }
            for (int i = 0; i < mesh->pointCount(); ++i) {
                Vector sum(0, 0, 0);
                for (int p = 0; p < mesh->polygonCount(); ++p)
                    for (int k = 0; k < 3; ++k)
                        if (mesh->polygon(p)->vertex(k) == mesh->point(i))
                            sum = sum + mesh->polygon(p)->faceNormal;
                expectSame(mesh->point(i)->normal, unitOrZero(sum), "point", i);
            }
        }
    }
    pixelops::useRowPath(before);
    destroy(mesh);
}

TEST(Mesh, UpdateTransformRotatesScalesThenMoves) {
    // For x, scaling and then moving gives 1 * 2 + 1 = 3, while moving first would give (1 + 1) *
    // 2 = 4. No file is needed, since the transform comes from the channels.
    meshSurfaceObject mesh;
    mesh.scale.setValue(Vector(2, 2, 2));
    mesh.position.setValue(Vector(1, 0, 0));
    mesh.updateTransform();
    Vector p = transform(Vector(1, 1, 1), mesh.world);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 2.0);

    // A quarter turn about X then scaling along the world axes: rotation first.
    mesh.rotation.setValue(Vector(std::acos(-1.0) / 2, 0, 0));
    mesh.scale.setValue(Vector(1, 3, 1));
    mesh.position.setValue(Vector(0, 0, 0));
    mesh.updateTransform();
    // The turn takes (0, 0, 1) to (0, 1, 0) and the y scale makes that 3; scaling first would end
    // at y = 1. rotationMatrix holds the turn without the scale, hence 1 below.
    Vector q = transform(Vector(0, 0, 1), mesh.world);
    EXPECT_NEAR(q.y, 3.0, 1e-12);
    Vector r = transform(Vector(0, 0, 1), mesh.rotationMatrix);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
}

TEST(Mesh, BadPolygonsAreLeftOutWithOneMessageEach) {
    Bytes pols;
    // Writes corner count, corners and surface number in 16 bits each. The count comes from the
    // list, so even a rejected record has a consistent length and the next one can be found; -1 is
    // written as 0xFFFF.
    auto record = [&](std::initializer_list<int> corners, int surface) {
        pols.u16(uint16_t(corners.size()));
        for (int c : corners) pols.u16(uint16_t(c));
        pols.u16(uint16_t(surface));
    };
    record({0, 1, 2}, 1);  // fine
    record({0, 1}, 1);     // too few corners
    record({}, 1);
    record({0, 1, 9}, 1);   // beyond the points
    record({0, 1, 2}, 0);   // below 1
    record({0, 1, 2}, -1);  // negative
    record({0, 1, 2}, 2);   // above the count
    record({0, 1, 2}, 3);
    record({2, 1, 0, 7}, 1);  // the unused fourth corner may be anything
    Captured traces;
    meshSurfaceObject* mesh = meshFrom(lwob(Bytes()
                                                .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
                                                .chunk("POLS", pols)
                                                .chunk("SURF", surf("S"))),
                                       &traces, "bad.lwo");
    // Nine records go in and the first and last stay. Two have too few corners, one names point 9
    // of three points, and four name surface 0, -1, 2 or 3 where only 1 exists.
    EXPECT_EQ(mesh->polygonCount(), 2);
    EXPECT_EQ(traces.out.find("COULDNT"), std::string::npos);
    EXPECT_NE(traces.err.find("bad.lwo: 2 polygon(s) with fewer than three corners"), std::string::npos);
    EXPECT_NE(traces.err.find("bad.lwo: 1 polygon(s) naming a point beyond"), std::string::npos);
    EXPECT_NE(traces.err.find("bad.lwo: 4 polygon(s) naming no surface"), std::string::npos);
    // One line for each reason, carrying a count, however many polygons share it.
    EXPECT_EQ(occurrences(traces.err, "\n"), 3);
    destroy(mesh);
}

TEST(Mesh, PolygonsOnPointsBeyondTheCloudAreLeftOut) {
    Bytes pts;
    // The <= writes one point more than the cloud can hold. Points 0, 1 and 2 lie on one line, (0,
    // 0), (1, 1), (2, 2), yet their polygon is kept: polygons are refused for their indices, not
    // their shape.
    for (int i = 0; i <= PointCloud::capacity; ++i) pts.f32(float(i)).f32(float(i % 3)).f32(0);
    Captured traces;
    meshSurfaceObject* mesh = meshFrom(lwob(Bytes()
                                                .chunk("PNTS", pts)
                                                .chunk("POLS", polygons({{0, 1, 2}, {1, 2, 50000}}))
                                                .chunk("SURF", surf("S"))),
                                       &traces, "big.lwo");
    EXPECT_EQ(mesh->pointCount(), PointCloud::capacity);
    EXPECT_EQ(mesh->polygonCount(), 1);
    EXPECT_NE(traces.err.find("big.lwo: 1 polygon(s) naming a point beyond"), std::string::npos);
    destroy(mesh);
}

TEST(Mesh, CornerAndPolygonLimits) {
    SurfacePolygon p;
    Vertex a, b, c, d;
    EXPECT_EQ(p.addVertex(&a), 0);
    EXPECT_EQ(p.vertex(1), nullptr);
    // The first argument picks the coordinate set, 0 for imageCoords and 3 for transpCoords, and
    // the second the corner. Corner 1 is not there yet, so nothing is stored.
    Captured refused = capture([&] { p.setCoords(0, 1, 5, 5); });
    EXPECT_EQ(refused.out, "GAAAAH! trying to set UV coords in a SurfacePolygon for a nonexisting vertex \n");
    EXPECT_EQ(p.imageCoords[1].u, 0.0f);
    p.addVertex(&b);
    p.addVertex(&c);
    EXPECT_EQ(p.addVertex(&d), -1);
    p.setCoords(3, 2, 7, 8);
    p.setCoords(4, 2, 9, 9);  // no such set: nothing stored
    EXPECT_EQ(p.transpCoords[2].v, 8.0f);

    auto* mesh = new meshSurfaceObject;
    mesh->addVertex(0, 0, 0);
    mesh->addVertex(1, 0, 0);
    mesh->addVertex(0, 1, 0);
    for (int i = 0; i < MeshObject::maxPolygons; ++i) {
        // Accepted polygons belong to the mesh, whose destructor deletes them, so they must come
        // from new.
        auto* t = new SurfacePolygon;
        for (int k = 0; k < 3; ++k) t->addVertex(mesh->point(k));
        ASSERT_EQ(mesh->addPolygon(t), 0);
    }
    // A refused polygon stays with the caller, so this one can live on the stack. If the mesh kept
    // it, destroy would delete an object that new never made.
    SurfacePolygon extra;
    EXPECT_EQ(mesh->addPolygon(&extra), -1);
    EXPECT_EQ(mesh->polygonCount(), MeshObject::maxPolygons);
    destroy(mesh);
}
