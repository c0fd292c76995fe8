#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "engine/Camera.h"
#include "engine/RenderDriver.h"
#include "engine/Scene.h"
#include "core/DataDamage.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/MeshSurfaceObject.h"
#include "raster/NewRenderDriver.h"
#include "core/Bitmap.h"

namespace {

// Keeps a copy of every record handed to a draw slot, with the slot's number.
struct RecordingDriver : RenderDriver {
    struct Call {
        int slot;
        RenderPolygon record;
    };
    std::vector<Call> calls;
    void drawFlat(RenderPolygon* p, Bitmap*, int32_t) override { calls.push_back({1, *p}); }
    void drawTextured(RenderPolygon* p, Bitmap*, int32_t) override { calls.push_back({2, *p}); }
    void drawBumpEnvironment(RenderPolygon* p, Bitmap*, int32_t) override { calls.push_back({5, *p}); }
};

PolygonTexture* mapWithImage() {
    auto* map = new PolygonTexture;
    map->setImage(new Bitmap(256, 256));
    return map;
}

// One triangle per corner list, all on one surface, seen from a camera at the origin.
struct Fixture {
    meshSurfaceObject* mesh = new meshSurfaceObject;
    PolygonSurface* surface = new PolygonSurface;
    Camera camera;
    RecordingDriver driver;

    void triangle(std::initializer_list<Vector> corners) {
        auto* p = new SurfacePolygon;
        for (const Vector& c : corners) {
            mesh->addVertex(c.x, c.y, c.z);
            p->addVertex(mesh->point(mesh->pointCount() - 1));
        }
        p->setSurface(surface);
        mesh->addPolygon(p);
    }
    void render() {
        mesh->scale.setValue(Vector(1, 1, 1));
        mesh->updateTransform();
        mesh->render(nullptr, &driver, &camera, 0.0, 3);
    }
    ~Fixture() {
        capture([&] { delete mesh; });
    }
};

// Faces the eye: its normal (0, 0, -1) points back at the light at (0, 0, 1).
const std::initializer_list<Vector> kFacing = {Vector(0, 0, 10), Vector(0, 1, 10), Vector(1, 0, 10)};
const std::initializer_list<Vector> kAway = {Vector(0, 0, 10), Vector(1, 0, 10), Vector(0, 1, 10)};

}  // namespace

TEST(MeshRender, FlatShadingFromTheEyeLight) {
    struct Case {
        std::initializer_list<Vector> corners;
        uint32_t expected;
    } cases[] = {
        {kFacing, 0x12FE7F3F},  // each channel * 255 >> 8, the top byte kept
        {kAway, 0x12000000},
        {{Vector(0, 0, 10), Vector(0, 1, 10), Vector(0, 0, 11)}, 0x12000000},  // edge-on
    };
    for (const Case& c : cases) {
        Fixture f;
        f.surface->colour = 0x12FF8040;
        f.triangle(c.corners);
        f.render();
        ASSERT_EQ(f.driver.calls.size(), 1u);
        EXPECT_EQ(f.driver.calls[0].slot, 1);
        EXPECT_EQ(f.driver.calls[0].record.colour, c.expected);
        EXPECT_EQ(f.mesh->polygon(0)->flatColour, c.expected);
        EXPECT_EQ(f.mesh->currentRecord, &f.mesh->polygon(0)->pInfo);
    }
}

TEST(MeshRender, EnvironmentCoordinatesFromTheRotatedNormals) {
    Fixture f;
    f.surface->setMap(PolygonSurface::kEnvironmentMap, mapWithImage());
    f.triangle(kFacing);
    f.mesh->localVertex(0)->normal = Vector(0, 0, -1);
    f.mesh->localVertex(1)->normal = Vector(1, 0, 0);
    f.mesh->localVertex(2)->normal = Vector(-1, 0, 0);
    f.render();
    ASSERT_EQ(f.driver.calls.size(), 1u);
    const RenderPolygon& r = f.driver.calls[0].record;
    EXPECT_EQ(f.driver.calls[0].slot, 2);
    EXPECT_EQ(r.texture, f.surface->map(PolygonSurface::kEnvironmentMap)->image);
    EXPECT_EQ(r.uv[0].u, 128.0f);
    EXPECT_EQ(r.uv[0].v, 128.0f);
    EXPECT_EQ(r.uv[1].u, 255.0f);
    EXPECT_EQ(r.uv[1].v, 128.0f);
    EXPECT_EQ(r.uv[2].u, 1.0f);

    // Turning the mesh a quarter about Y turns the normals with it: (0, 0, -1) becomes (1, 0, 0)
    // and (-1, 0, 0) becomes (0, 0, -1).
    f.driver.calls.clear();
    f.mesh->rotation.setValue(Vector(0, std::acos(-1.0) / 2, 0));
    f.mesh->position.setValue(Vector(-10, 0, 10));
    f.render();
    ASSERT_FALSE(f.driver.calls.empty());
    EXPECT_EQ(f.mesh->point(0)->normal.x, 1.0);
    EXPECT_NEAR(f.mesh->point(2)->normal.z, -1.0, 1e-12);
}

TEST(MeshRender, ImageCoordinatesAreTruncatedAndBothClipPiecesDrawn) {
    Fixture f;
    f.surface->setMap(PolygonSurface::kImageMap, mapWithImage());
    f.triangle({Vector(0, 0, 10), Vector(2, 0, 10), Vector(0, 2, 2)});  // one corner behind z = 4
    f.mesh->polygon(0)->setCoords(0, 0, 10.7f, -3.5f);
    f.mesh->polygon(0)->setCoords(0, 1, 200.2f, 0);
    f.render();
    ASSERT_EQ(f.driver.calls.size(), 2u);
    for (auto& call : f.driver.calls) {
        EXPECT_EQ(call.slot, 2);
        for (auto* v : call.record.vertices) EXPECT_GE(v->position.z, 4.0);
    }
    EXPECT_EQ(f.driver.calls[0].record.uv[0].u, 10.0f);
    EXPECT_EQ(f.driver.calls[0].record.uv[0].v, -3.0f);
}

TEST(MeshRender, BumpEnvironmentRecordsCarryBothPicturesAndNoFlags) {
    Fixture f;
    f.surface->setMap(PolygonSurface::kImageMap, mapWithImage());
    f.surface->setMap(PolygonSurface::kEnvironmentMap, mapWithImage());
    f.surface->blendFlags = 0x24;
    f.triangle(kFacing);
    f.mesh->localVertex(1)->normal = Vector(1, 0, 0);
    f.render();
    ASSERT_EQ(f.driver.calls.size(), 1u);
    const RenderPolygon& r = f.driver.calls[0].record;
    EXPECT_EQ(f.driver.calls[0].slot, 5);
    EXPECT_EQ(r.blendFlags, 0);
    EXPECT_EQ(r.texture, f.surface->map(PolygonSurface::kImageMap)->image);
    EXPECT_EQ(r.texture2, f.surface->map(PolygonSurface::kEnvironmentMap)->image);
    EXPECT_EQ(r.uv2[1].u, 255.0f);
    EXPECT_EQ(r.uv2[0].u, 128.0f);  // a zero normal looks up the centre
}

TEST(MeshRender, DisabledAndTransparencyMappedPolygonsAreNotDrawn) {
    Fixture disabled;
    disabled.surface->colour = 0xFFFFFF;
    disabled.triangle(kFacing);
    disabled.mesh->setEnabled(0, false);
    disabled.render();
    EXPECT_TRUE(disabled.driver.calls.empty());
    EXPECT_EQ(disabled.mesh->polygon(0)->pInfo.colour, 0u);  // not even filled

    for (bool withImage : {false, true}) {
        Fixture f;
        f.surface->blendFlags = 0x44;
        f.surface->setMap(PolygonSurface::kTransparencyMap, mapWithImage());
        if (withImage) f.surface->setMap(PolygonSurface::kImageMap, mapWithImage());
        f.triangle(kFacing);
        f.render();
        EXPECT_TRUE(f.driver.calls.empty()) << f.surface->textureMask;
        // The record is still prepared for it.
        EXPECT_EQ(f.mesh->polygon(0)->pInfo.transparencyMap,
                  f.surface->map(PolygonSurface::kTransparencyMap)->image);
        delete f.surface->map(PolygonSurface::kTransparencyMap);
    }
}

TEST(MeshRender, TransparentSurfaceHandsOnItsFlagsAndValue) {
    Fixture f;
    f.surface->blendFlags = 0x24;
    f.surface->setTransparency(1.0);
    f.triangle(kFacing);
    f.render();
    ASSERT_EQ(f.driver.calls.size(), 1u);
    EXPECT_EQ(f.driver.calls[0].record.blendFlags, 0x24);
    EXPECT_EQ(f.driver.calls[0].record.transparency, 1.0f);
}

// Every real object, with the surfaces of its own file, through the scene, the real driver and
// its fillers into a frame: something must land in it.
TEST(MeshRender, RealObjectsRenderIntoTheFrame) {
    VT_NEEDS_SHARED_TESTDATA();
    namespace fs = std::filesystem;
    TempDir dir;
    // bluewithcylindrictexz.lwo names a picture on its author's disk; give it one at that path.
    fs::path picture = fs::path(dir.path) / "C:/Users/ACG/Desktop/ASSIMP/r35/test/models/3DS";
    fs::create_directories(picture);
    fs::copy_file(VT_FIXTURES "/lightwave/texture256.jpg", picture / "IMAGE2.jpg");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);

    // The single-polygon files draw one small triangle (the first three corners of their one
    // record); the closed objects fill a good part of the frame and must show some lit face.
    struct Case {
        const char* name;
        long minDrawn;
        bool closed;
    } cases[] = {{"ConcavePolygon.lwo", 20, false},
                 {"formatDetection.lwo", 20, false},
                 {"bluewithcylindrictexz.lwo", 2000, true},
                 {"sphere_with_mat_gloss_10pc.lwo", 2000, true},
                 {"greenball.lwo", 2000, true},
                 {"redcone.lwo", 2000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LwoLoader loader;
        meshSurfaceObject* mesh = nullptr;
        Captured load = capture([&] {
            loader.load((std::string(VT_SHARED_TESTDATA) + "/lightwave/" + c.name).c_str());
            mesh = loader.createMesh();
        });
        EXPECT_EQ(load.err, "");
        ASSERT_GT(mesh->polygonCount(), 0);

        // Scale the object to a radius of 20, turn it so that flat objects are not seen
        // edge-on, and move its centre to 60 units in front of the camera at the origin.
        Vector lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
        for (int i = 0; i < mesh->pointCount(); ++i) {
            const Vector& p = mesh->localVertex(i)->position;
            lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        double s = 40.0 / (hi - lo).length();
        mesh->scale.setValue(Vector(s, s, s));
        mesh->rotation.setValue(Vector(0.6, 0.8, 0.0));
        mesh->updateTransform();
        Vector centre = transform((lo + hi) * 0.5, mesh->world);
        mesh->position.setValue(Vector(-centre.x, -centre.y, 60.0 - centre.z));
        Scene scene;
        scene.addObject(mesh);

        const uint32_t sentinel = 0x00FF00FF;
        Bitmap frame(512, 256);
        std::fill(frame.pixels, frame.pixels + 512 * 256, sentinel);
        capture([&] {
            NewRenderDriver driver(&frame);
            scene.render(&frame, &driver, 0.0);
        });
        long drawn = std::count_if(frame.pixels, frame.pixels + 512 * 256,
                                   [&](uint32_t p) { return p != sentinel; });
        long lit = std::count_if(frame.pixels, frame.pixels + 512 * 256,
                                 [&](uint32_t p) { return p != sentinel && (p & 0xFFFFFF) != 0; });
        EXPECT_GT(drawn, c.minDrawn);
        if (c.closed) {
            EXPECT_GT(lit, c.minDrawn / 4);
        }
        capture([&] { delete mesh; });
    }
    fs::current_path(before);
}

// The mesh is made with a black picture; the missing file is damaged data, which keeps the
// show from playing once it has loaded.
TEST(MeshRender, MissingTexturePictureIsReportedAsDamagedData) {
    VT_NEEDS_SHARED_TESTDATA();
    LwoLoader loader;
    clearDataDamage();
    meshSurfaceObject* mesh = nullptr;
    Captured c = capture([&] {
        loader.load(VT_SHARED_TESTDATA "/lightwave/bluewithcylindrictexz.lwo");
        mesh = loader.createMesh();
    });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->polygonCount(), 6);  // six quads, each its first triangle
    EXPECT_NE(c.err.find("IMAGE2.jpg: cannot read the JPEG file"), std::string::npos) << c.err;
    ASSERT_EQ(damagedDataFiles().size(), 1u);
    EXPECT_NE(damagedDataFiles()[0].find("IMAGE2.jpg"), std::string::npos);
    capture([&] { delete mesh; });
}

// A map without a picture (a texture chunk whose image never came) must not reach a filler,
// which would read through the missing picture.
TEST(MeshRender, TexturedSurfaceWithoutAPictureDrawsNothing) {
    struct Case {
        bool image, environment;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        Fixture f;
        if (c.image) f.surface->setMap(PolygonSurface::kImageMap, new PolygonTexture);
        if (c.environment) f.surface->setMap(PolygonSurface::kEnvironmentMap, new PolygonTexture);
        f.triangle(kFacing);
        f.render();
        EXPECT_TRUE(f.driver.calls.empty()) << "mask " << f.surface->textureMask;
    }
}

// The renderer fills triangles in batches before drawing them and takes light directions and
// environment texels per shared point, lazily on a mesh's first frame and for every point on
// later ones. Whatever the batch boundaries and the path, each draw must get its own triangle's
// record, in polygon order, with the current record the one being drawn, and the same records
// frame after frame.
TEST(MeshRender, SharedPointSheetDrawsEachTriangleInOrderWithItsOwnRecord) {
    struct CurrentRecordingDriver : RecordingDriver {
        const meshSurfaceObject* mesh = nullptr;
        std::vector<bool> current;
        void drawFlat(RenderPolygon* p, Bitmap* b, int32_t bias) override {
            current.push_back(mesh->currentRecord == p);
            RecordingDriver::drawFlat(p, b, bias);
        }
        void drawTextured(RenderPolygon* p, Bitmap* b, int32_t bias) override {
            current.push_back(mesh->currentRecord == p);
            RecordingDriver::drawTextured(p, b, bias);
        }
    };
    auto* mesh = new meshSurfaceObject;
    auto* flat = new PolygonSurface;
    flat->colour = 0x80C0FF;
    auto* mapped = new PolygonSurface;
    mapped->setMap(PolygonSurface::kEnvironmentMap, mapWithImage());
    constexpr int n = 9;  // 128 triangles: several batches and a part-filled last one
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) mesh->addVertex(j - 4.0, i - 4.0, 20.0 + (i * j) % 5 * 0.7);
    std::vector<int> drawnPolygons;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = (i - 1) * n + j, b = i * n + j;
            for (const auto& c : {std::array<int, 3>{a, b, a + 1}, std::array<int, 3>{a + 1, b, b + 1}}) {
                auto* p = new SurfacePolygon;
                for (int k : c) p->addVertex(mesh->point(k));
                p->setSurface((i + j + c[0]) % 3 == 0 ? mapped : flat);
                mesh->addPolygon(p);
            }
        }
    for (int i = 0; i < mesh->polygonCount(); ++i) {
        if (i % 7 == 3) mesh->setEnabled(i, false);
        else drawnPolygons.push_back(i);
    }
    mesh->computeVertexNormals();
    mesh->prepareCornerIndex();
    mesh->scale.setValue(Vector(1, 1, 1));
    mesh->rotation.setValue(Vector(0.2, -0.3, 0.1));
    mesh->updateTransform();
    Camera camera;
    Bitmap frame(512, 256);

    std::vector<RecordingDriver::Call> firstFrame;
    for (int draw = 0; draw < 3; ++draw) {
        CurrentRecordingDriver driver;
        driver.mesh = mesh;
        mesh->render(&frame, &driver, &camera, 0.0, 0);
        ASSERT_EQ(driver.calls.size(), drawnPolygons.size()) << "draw " << draw;
        for (size_t c = 0; c < driver.calls.size(); ++c) {
            SurfacePolygon& p = *mesh->polygon(drawnPolygons[c]);
            const RenderPolygon& r = driver.calls[c].record;
            ASSERT_EQ(r.vertices[0], p.vertices[0]) << "call " << c;
            EXPECT_TRUE(driver.current[c]) << "call " << c;
            if (p.surface() == flat) {
                EXPECT_EQ(driver.calls[c].slot, 1);
                EXPECT_EQ(r.colour, meshSurfaceObject::shade(p, flat->colour)) << "call " << c;
            } else {
                EXPECT_EQ(driver.calls[c].slot, 2);
                for (int k = 0; k < 3; ++k) {
                    const TexCoord e = meshSurfaceObject::environmentCoord(p.vertices[k]->normal);
                    EXPECT_EQ(r.uv[k].u, e.u) << "call " << c << " corner " << k;
                    EXPECT_EQ(r.uv[k].v, e.v) << "call " << c << " corner " << k;
                }
            }
        }
        if (draw == 0) firstFrame = driver.calls;
        for (size_t c = 0; draw > 0 && c < driver.calls.size(); ++c) {
            EXPECT_EQ(driver.calls[c].record.colour, firstFrame[c].record.colour) << "call " << c;
            EXPECT_EQ(driver.calls[c].record.uv[1].u, firstFrame[c].record.uv[1].u) << "call " << c;
        }
    }
    EXPECT_EQ(mesh->currentRecord, &mesh->polygon(mesh->polygonCount() - 1)->pInfo);
    capture([&] { delete mesh; });
}

// A driver that takes no runs: every triangle reaches the real driver as its record.
struct RecordsOnlyDriver : RenderDriver {
    NewRenderDriver& real;
    explicit RecordsOnlyDriver(NewRenderDriver& d) : real(d) {}
    void drawFlat(RenderPolygon* p, Bitmap* b, int32_t bias) override { real.drawFlat(p, b, bias); }
    void drawTextured(RenderPolygon* p, Bitmap* b, int32_t bias) override { real.drawTextured(p, b, bias); }
    void drawBumpEnvironment(RenderPolygon* p, Bitmap* b, int32_t bias) override {
        real.drawBumpEnvironment(p, b, bias);
    }
};

// Triangles by index and triangles as records must give the same frame: every surface kind the
// show draws (flat opaque and added, image, environment, bump-environment, a transparent image),
// interleaved so that runs open and close, with some corners in front of the near plane so that
// clipped triangles go by record in between, over frames that turn the mesh.
TEST(MeshRender, RunsByIndexDrawWhatRecordsDraw) {
    auto patterned = [] {
        auto* map = new PolygonTexture;
        auto* image = new Bitmap(256, 256);
        for (int i = 0; i < 256 * 256; ++i) image->pixels[i] = uint32_t(i) * 2654435761u >> 8;
        map->setImage(image);
        return map;
    };
    auto* mesh = new meshSurfaceObject;
    std::vector<PolygonSurface*> surfaces;
    for (int kind = 0; kind < 6; ++kind) {
        auto* s = new PolygonSurface;
        s->colour = 0x406080C0u + uint32_t(kind);
        if (kind == 1) s->blendFlags = kBlendedBit | kBlendAdditive;
        if (kind == 2 || kind == 4 || kind == 5) s->setMap(PolygonSurface::kImageMap, patterned());
        if (kind == 3 || kind == 4) s->setMap(PolygonSurface::kEnvironmentMap, patterned());
        if (kind == 5) {
            s->blendFlags = kBlendedBit | kBlendTransparent;
            s->setTransparency(1.0);
        }
        surfaces.push_back(s);
    }
    constexpr int n = 12;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            mesh->addVertex(j * 0.8 - 4.4, i * 0.5 - 2.7, (i + j) % 11 == 5 ? 2.0 : 16.0 + (i * j) % 7 * 0.9);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const int a = (i - 1) * n + j, b = i * n + j;
            for (const auto& c : {std::array<int, 3>{a, b, a + 1}, std::array<int, 3>{a + 1, b, b + 1}}) {
                auto* p = new SurfacePolygon;
                for (int k : c) p->addVertex(mesh->point(k));
                p->setCoords(SurfacePolygon::kImageCoords, 0, float(j * 23), float(i * 19));
                p->setCoords(SurfacePolygon::kImageCoords, 1, float(j * 23 + 40.6), float(i * 19 + 3.2));
                p->setCoords(SurfacePolygon::kImageCoords, 2, float(j * 23 + 7.9), float(i * 19 + 51.5));
                // Runs of one to four triangles of a surface.
                p->setSurface(surfaces[size_t(mesh->polygonCount() / (1 + (i + j) % 4) % 6)]);
                mesh->addPolygon(p);
            }
        }
    mesh->computeVertexNormals();
    mesh->prepareCornerIndex();
    mesh->scale.setValue(Vector(1, 1, 1));
    Camera camera;
    Bitmap byIndex(512, 256), byRecord(512, 256);
    std::unique_ptr<NewRenderDriver> runsOwned, realOwned;
    capture([&] {
        runsOwned.reset(new NewRenderDriver(&byIndex));
        realOwned.reset(new NewRenderDriver(&byRecord));
    });
    NewRenderDriver &runs = *runsOwned, &real = *realOwned;
    RecordsOnlyDriver records(real);
    EXPECT_TRUE(runs.drawsRuns());
    {
        for (int frame = 0; frame < 3; ++frame) {
            mesh->rotation.setValue(Vector(0.3 * frame, -0.2 * frame, 0.1));
            mesh->updateTransform();
            std::fill_n(byIndex.pixels, 512 * 256, 0x00102030u);
            std::fill_n(byRecord.pixels, 512 * 256, 0x00102030u);
            runs.clearDepth();
            real.clearDepth();
            mesh->render(&byIndex, &runs, &camera, 0.0, frame);
            mesh->render(&byRecord, &records, &camera, 0.0, frame);
            EXPECT_TRUE(std::equal(byIndex.pixels, byIndex.pixels + 512 * 256, byRecord.pixels)) << frame;
            EXPECT_TRUE(std::equal(runs.depthBuffer.data(), runs.depthBuffer.data() + 512 * 256,
                                   real.depthBuffer.data()))
                << frame;
            EXPECT_GT(std::count(byIndex.pixels, byIndex.pixels + 512 * 256, 0x00102030u), 0);
            EXPECT_LT(std::count(byIndex.pixels, byIndex.pixels + 512 * 256, 0x00102030u), 512 * 200);
        }
    }
    capture([&] {
        runsOwned.reset();
        realOwned.reset();
        delete mesh;
    });
}
