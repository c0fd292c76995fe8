/*
 * Feeds Lightwave object files to LwoLoader and checks three results: the object it builds, the
 * trace on stdout and the messages on stderr. Most structural cases build a file in memory with
 * Bytes and pass it through loadBytes, which leaves the loader and both captured texts in a Loaded
 * for the test to inspect. Other tests load real files from the shared test data, either to check
 * known counts or as raw material for random damage. The expected behaviour throughout is that a
 * fault ends the load but keeps what was read before it, while surplus surfaces and unusable
 * texture names cost a message and the load still succeeds.
 */
#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <string>

#include "LwoBytes.h"
#include "TestSupport.h"
#include "core/DataDamage.h"
#include "lightwave/LwoLoader.h"
#include "lightwave/MeshSurfaceObject.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

struct Loaded {
    LwoLoader loader;
    std::string out, err;
    bool ok = false;
    // Dereferences without a check, and tests call it after refused loads too, so the loader has
    // to hold an object even when it has read nothing.
    LightwaveObject& object() { return *loader.object(); }
};

// Googletest allows one active capture per stream, so both captures opened here are closed again
// before returning; a caller must not already be capturing when it calls this.
void loadBytes(Loaded& l, const Bytes& file, const char* name = "test.lwo") {
    clearDataDamage();  // each load reports afresh, even what an earlier one reported
    CaptureStdout();
    CaptureStderr();
    l.ok = l.loader.loadFromMemory(file.data.data(), file.size(), name);
    fflush(stdout);
    l.err = GetCapturedStderr();
    l.out = GetCapturedStdout();
}

// The space before the newline is part of the trace: some tests compare the whole of stdout with
// this string.
const std::string kCouldnt = "COULDNT READ LWO FILE..... \n";

}  // namespace

TEST(LwoReader, RealFilesGiveTheirCounts) {
    VT_NEEDS_SHARED_TESTDATA();
    struct Case {
        const char* file;
        // records counts polygons of any size and over3 those with more than three corners: 288
        // and 240 for the sphere leave 48 records of at most three.
        int points, records, over3;
        const char* surface;
        // A value of ~0u means that the colour is not compared for this file.
        uint32_t colour;
    } cases[] = {
        {"ConcavePolygon.lwo", 64, 1, 1, "test_Smoothing", ~0u},
        {"bluewithcylindrictexz.lwo", 8, 6, 6, "Test", 0x0080C0},
        {"formatDetection.lwo", 24, 1, 1, "Default", ~0u},
        {"sphere_with_mat_gloss_10pc.lwo", 266, 288, 240, "Default", 0xFF80C0},
        {"greenball.lwo", 266, 528, 0, "green", 0x00C832},
        {"redcone.lwo", 26, 48, 0, "red", 0xC80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LwoLoader loader;
        CaptureStdout();
        loader.load((std::string(VT_SHARED_TESTDATA) + "/lightwave/" + c.file).c_str());
        std::string out = GetCapturedStdout();
        EXPECT_EQ(out.find("COULDNT"), std::string::npos);
        LightwaveObject& o = *loader.object();
        EXPECT_EQ(o.vertexCount(), c.points);
        // Fatal on a mismatch, as is the surface count below, because the lines that follow index
        // into the object.
        ASSERT_EQ(o.polygonCount(), c.records);
        int over3 = 0;
        for (int i = 0; i < o.polygonCount(); ++i) over3 += o.polygon(i)->vertexCount() > 3;
        EXPECT_EQ(over3, c.over3);
        ASSERT_EQ(o.surfaceCount(), 1);
        EXPECT_EQ(o.surface(0)->name, c.surface);
        if (c.colour != ~0u) {
            EXPECT_EQ(o.surface(0)->colour.rgb, c.colour);
        }
    }
}

// The polygon has 66 corners while the file has 64 points, so some indices must occur twice.
// Merging repeated corners would lose the cut that joins an inner outline to the outer one.
TEST(LwoReader, KeyholePolygonKeepsAllCornersAndRepeats) {
    VT_NEEDS_SHARED_TESTDATA();
    LwoLoader loader;
    CaptureStdout();
    loader.load(VT_SHARED_TESTDATA "/lightwave/ConcavePolygon.lwo");
    GetCapturedStdout();
    LightwavePolygon* p = loader.object()->polygon(0);
    ASSERT_EQ(p->vertexCount(), 66);
    int seen30 = 0;
    for (int i = 0; i < 66; ++i) seen30 += p->vertexIndex(i) == 30;
    EXPECT_EQ(seen30, 2);
    EXPECT_EQ(p->surfaceNumber(), 1);
}

TEST(LwoReader, PointsAreBigEndianFloatsAndRoundDown) {
    Loaded l;
    // 40 bytes: three whole points and 4 stray bytes; the walk still goes on to POLS.
    Bytes pnts = points({1.5f, -2.0f, 3.25f, 0, 0, 0, 7, 8, 9});
    pnts.u32(0xDEADBEEF);
    loadBytes(l, lwob(Bytes().chunk("PNTS", pnts).chunk("POLS", polygons({{0, 1, 2}}))));
    EXPECT_EQ(l.out, "found 3 vertices \n");
    ASSERT_EQ(l.object().vertexCount(), 3);
    // These values are exact in binary, so plain equality works. 1.5f is 0x3FC00000 and stands in
    // the file as 3F C0 00 00; read in the wrong byte order it would be a tiny number close to
    // zero.
    EXPECT_EQ(l.object().vertex(0).position.x, 1.5);
    EXPECT_EQ(l.object().vertex(0).position.y, -2.0);
    EXPECT_EQ(l.object().vertex(0).position.z, 3.25);
    EXPECT_EQ(l.object().vertex(2).position.z, 9.0);
    EXPECT_EQ(l.object().vertex(2).normal.x, 0.0);
    EXPECT_EQ(l.object().polygonCount(), 1);
}

// A record takes 2 bytes for its count, 2 per corner and 2 for the surface number: 10 for a
// triangle, 12 for a quad. The third record therefore starts at byte 22, which the reader finds
// only by stepping over each record by its own count.
TEST(LwoReader, PolygonRecordsOfAnyLength) {
    Loaded l;
    loadBytes(l, lwob(Bytes()
                          .chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}))
                          .chunk("POLS", polygons({{0, 1, 2}, {0, 1, 2, 3}, {2, 1, 0}}, 2))));
    ASSERT_EQ(l.object().polygonCount(), 3);
    EXPECT_EQ(l.object().polygon(1)->vertexCount(), 4);
    EXPECT_EQ(l.object().polygon(1)->vertexIndex(3), 3);
    EXPECT_EQ(l.object().polygon(2)->vertexIndex(0), 2);
    // No SURF chunk exists here, so the number is kept as read and not checked against the
    // surfaces.
    EXPECT_EQ(l.object().polygon(2)->surfaceNumber(), 2);
}

// The lower-case chunk holds one point at (5, 5, 5). If tags were matched without regard to case,
// the trace, the point count or the first x would differ from the plain load.
TEST(LwoReader, UnknownAndLowerCaseChunksAreSkipped) {
    Bytes pts = points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    Loaded plain, noisy;
    loadBytes(plain, lwob(Bytes().chunk("PNTS", pts)));
    loadBytes(noisy, lwob(Bytes()
                              .chunk("SRFS", Bytes().name("Skin"))
                              .chunk("pnts", points({5, 5, 5}))
                              .chunk("PNTS", pts)
                              .chunk("CRVS", Bytes().u32(1).u16(2))));
    EXPECT_EQ(noisy.out, plain.out);
    EXPECT_EQ(noisy.object().vertexCount(), 3);
    EXPECT_EQ(noisy.object().vertex(0).position.x, 0.0);
    EXPECT_TRUE(noisy.err.empty());
}

TEST(LwoReader, OtherFormTypesAreRefused) {
    Loaded l;
    Bytes lwo2;
    // The size of 16 is correct (4 for the type, 8 for the chunk header, 4 for one float), so the
    // type tag is the sole reason for refusal.
    lwo2.tag("FORM").u32(16).tag("LWO2").chunk("PNTS", points({1}));
    loadBytes(l, lwo2);
    EXPECT_EQ(l.out, kCouldnt);
    EXPECT_EQ(l.object().vertexCount(), 0);
    EXPECT_NE(l.err.find("test.lwo"), std::string::npos);

    Loaded notIff;
    loadBytes(notIff, Bytes().tag("RIFF").u32(4).tag("WAVE"));
    EXPECT_EQ(notIff.out, kCouldnt);
}

// Each hostile file fails once with the trace line and a message naming the file and the
// fault; the chunks before the fault are kept.
TEST(LwoReader, HostileStructureIsReportedAndNeverOverrun) {
    Bytes pts = points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    Bytes goodPoints = Bytes().chunk("PNTS", pts);
    // Unlike lwob, this lets the FORM size disagree with the contents. The good points take 44
    // bytes, so an honest size would be 48, against the 500 and 2 used below.
    auto formWithSize = [](uint32_t size, const Bytes& chunks) {
        return Bytes().tag("FORM").u32(size).tag("LWOB").raw(chunks);
    };
    // pointsKept is 3 where the fault comes after the PNTS chunk, and 0 where the FORM size itself
    // stops the load before any chunk. The cut polygon claims three corners and so needs 10 bytes,
    // but its chunk has 6. A sub-chunk size of 0xFFFE is -2 as a signed 16-bit number and 65534 as
    // an unsigned one; either way it must be refused.
    struct Case {
        const char* what;
        Bytes file;
        const char* fault;
        int pointsKept;
    } cases[] = {
        {"chunk past the end", lwob(Bytes().raw(goodPoints).tag("POLS").u32(1000).raw(polygons({{0, 1, 2}}))),
         "runs past the end", 3},
        {"stray bytes after the last chunk", lwob(Bytes().raw(goodPoints).u16(7)), "do not add up", 3},
        {"FORM longer than the file", formWithSize(500, goodPoints), "file ends", 3},
        {"FORM size below its type tag", formWithSize(2, goodPoints), "too small", 0},
        {"polygon past its chunk", lwob(Bytes().raw(goodPoints).chunk("POLS", Bytes().u16(3).u16(0).u16(1))),
         "polygon record 0 runs past", 3},
        {"surface name without terminator", lwob(Bytes().raw(goodPoints).chunk("SURF", Bytes().tag("Skin"))),
         "no terminator", 3},
        {"sub-chunk past its SURF",
         lwob(Bytes().raw(goodPoints).chunk("SURF", Bytes().name("Skin").tag("COLR").u16(40))),
         "sub-chunk runs past", 3},
        {"negative sub-chunk size",
         lwob(Bytes().raw(goodPoints).chunk("SURF", Bytes().name("Skin").tag("COLR").u16(0xFFFE))),
         "sub-chunk runs past", 3},
        {"sub-chunk too short for its value",
         lwob(Bytes().raw(goodPoints).chunk("SURF", Bytes().name("Skin").sub("COLR", Bytes().u8(1)))),
         "too short", 3},
        {"texture name without terminator",
         lwob(Bytes().raw(goodPoints).chunk("SURF", Bytes().name("Skin").sub("CTEX", Bytes().tag("Plan")))),
         "too short", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        loadBytes(l, c.file, "hostile.lwo");
        EXPECT_FALSE(l.ok);
        EXPECT_NE(l.out.find(kCouldnt), std::string::npos);
        EXPECT_NE(l.err.find("hostile.lwo"), std::string::npos) << l.err;
        EXPECT_NE(l.err.find(c.fault), std::string::npos) << l.err;
        EXPECT_EQ(l.object().vertexCount(), c.pointsKept);
        // A surface whose chunk breaks off must not be left behind half filled.
        EXPECT_EQ(l.object().surfaceCount(), 0);
    }
}

TEST(LwoReader, PolygonsBeforeABrokenRecordAreKept) {
    Loaded l;
    Bytes pols = polygons({{0, 1, 2}, {2, 1, 0}});
    // chunk() writes a size that includes these 4 bytes, so the chunk itself is sound and the
    // fault lies in the third record, which would need 12.
    pols.u16(4).u16(0);  // a quad cut off after one index
    loadBytes(l, lwob(Bytes().chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0})).chunk("POLS", pols)));
    EXPECT_NE(l.out.find(kCouldnt), std::string::npos);
    EXPECT_EQ(l.object().polygonCount(), 2);
}

TEST(LwoReader, SurfacesBeyondThirtyTwoAreDroppedWithOneMessage) {
    Bytes chunks;
    // The names run from S0 to S33, so S32 and S33 are the two dropped.
    for (int i = 0; i < 34; ++i) chunks.chunk("SURF", Bytes().name("S" + std::to_string(i)));
    Loaded l;
    loadBytes(l, lwob(chunks), "many.lwo");
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.object().surfaceCount(), 32);
    EXPECT_EQ(l.object().surface(31)->name, "S31");
    EXPECT_EQ(l.out.find("COULDNT"), std::string::npos);
    EXPECT_NE(l.err.find("many.lwo: more than 32 SURF"), std::string::npos);
    // The first and the last occurrence coincide, so the message appears once although two
    // surfaces were dropped.
    EXPECT_EQ(l.err.find("more than 32"), l.err.rfind("more than 32"));
}

TEST(LwoReader, MissingFileLeavesAnEmptyObject) {
    LwoLoader loader;
    CaptureStdout();
    CaptureStderr();
    loader.load("/nonexistent/nothing.lwo");
    std::string err = GetCapturedStderr();
    // A file that cannot be opened is reported on stderr alone; the trace line belongs to files
    // that were opened but could not be read.
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_NE(err.find("nothing.lwo"), std::string::npos);
    ASSERT_NE(loader.object(), nullptr);
    EXPECT_EQ(loader.object()->vertexCount(), 0);
    EXPECT_EQ(loader.object()->polygonCount(), 0);
}

// Truncations and flipped bytes of real files: whatever the reader makes of them, it stays
// inside the bytes (the sanitizer build checks every access) and the mesh builder only indexes
// what exists. A fixed seed keeps the cases the same on every run.
TEST(LwoReader, DamagedRealFilesNeverOverrun) {
    VT_NEEDS_SHARED_TESTDATA();
    uint32_t seed = 12345;
    // Returns the generator's state without its low 8 bits, which repeat after short periods when
    // the modulus is a power of two. The arithmetic relies on unsigned wrap-around.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const char* name : {"sphere_with_mat_gloss_10pc.lwo", "bluewithcylindrictexz.lwo"}) {
        std::vector<uint8_t> original;
        std::FILE* f = std::fopen((std::string(VT_SHARED_TESTDATA "/lightwave/") + name).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        for (int c; (c = std::fgetc(f)) != EOF;) original.push_back(uint8_t(c));
        std::fclose(f);
        // Odd rounds cut the file short and round % 7 sets how many bytes are overwritten: round 0
        // loads the file as it is, round 7 only cuts it, and round 8 only overwrites one byte.
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bytes = original;
            if (round % 2) bytes.resize(next() % bytes.size());
            for (int flips = round % 7; flips > 0; --flips) bytes[next() % bytes.size()] = uint8_t(next());
            LwoLoader loader;
            capture([&] {
                loader.loadFromMemory(bytes.data(), bytes.size(), "damaged.lwo");
                LightwaveObject& o = *loader.object();
                EXPECT_LE(o.surfaceCount(), LightwaveObject::kMaxSurfaces);
                // A point takes 12 bytes in the file, so a higher count would mean points made
                // from bytes that do not exist.
                EXPECT_LE(size_t(o.vertexCount()) * 12, bytes.size());
                delete loader.createMesh();  // a texture picture that is not there stays black
            });
        }
    }
}

// A texture is looked up in the data folder only: a TIMG that names a file outside it is
// dropped with a line naming the object, and the texture stays (with no picture).
TEST(LwoReader, TextureNamesThatLeaveTheDataFolderAreDropped) {
    const Bytes goodPoints = Bytes().chunk("PNTS", points({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // A ".." is not refused as such: "part5/../skin.pcx" climbs one level from part5 and is still
    // in the data folder, while the third name climbs above it and the fourth is absolute.
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"part5\\skin.pcx", true},
        {"part5/../skin.pcx", true},
        {"../../../tmp/skin.pcx", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        loadBytes(l,
                  lwob(Bytes()
                           .raw(goodPoints)
                           .chunk("SURF", Bytes()
                                              .name("Skin")
                                              .sub("CTEX", Bytes().name("Planar Image Map"))
                                              .sub("TIMG", Bytes().name(c.name)))),
                  "bull.lwo");
        EXPECT_TRUE(l.ok);
        ASSERT_EQ(l.object().surfaceCount(), 1);
        const LightwaveTexture& texture = l.object().surface(0)->colourTexture;
        // Set in both cases, so it tells that a TIMG was present and not that a usable name came
        // with it.
        EXPECT_TRUE(texture.hasImage);
        // A kept name is stored exactly as written, backslash included.
        EXPECT_STREQ(texture.imageName.text(), c.kept ? c.name : "");
        // Compares the whole of stderr, so a kept name must cause no message and a dropped one
        // exactly this line.
        EXPECT_EQ(l.err, c.kept ? ""
                                : "bull.lwo: surface \"Skin\": TIMG \"" + std::string(c.name) +
                                      "\" leaves the data folder; not loaded\n");
    }
}
