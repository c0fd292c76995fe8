// The generator's own writers and geometry, checked against the format rules directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MeshChecks.h"
#include "assets/Isosurface.h"
#include "assets/formats/LwoWriter.h"
#include "assets/formats/PcxWriter.h"
#include "assets/Shapes.h"
#include "assets/Simplify.h"

using namespace assets;

namespace {

// A strict reader: takes width, height and bytes per line from the header and requires every
// run to end inside its own plane line, which the show's decoder does not need but other
// readers do.
RgbImage strictPcxDecode(const std::vector<uint8_t>& file) {
    // PCX words are little-endian, low byte first.
    auto u16 = [&](size_t at) { return int(file[at] | (file[at + 1] << 8)); };
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(file[65], 3);
    // The header stores the window as inclusive corners, so a picture one pixel wide has equal
    // left and right values and needs the + 1.
    const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1, bpl = u16(66);
    EXPECT_EQ(bpl % 2, 0);
    EXPECT_GE(bpl, w);
    RgbImage out{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
    // The pixel data follows the fixed 128-byte header.
    size_t pos = 128;
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane) {
            int x = 0;
            // x counts decoded bytes, padding included, so each of the three plane lines must
            // supply bpl bytes before the next begins.
            while (x < bpl) {
                if (pos >= file.size()) {
                    ADD_FAILURE() << "file ends inside row " << y;
                    return out;
                }
                uint8_t b = file[pos++];
                int count = 1;
                // Both top bits mark a run and the low six hold its length: 0xC4 followed by 200
                // gives four bytes of 200.
                if ((b & 0xC0) == 0xC0) {
                    count = b & 0x3F;
                    EXPECT_GT(count, 0) << "empty run";
                    b = file[pos++];
                }
                EXPECT_LE(x + count, bpl) << "a run crosses the end of a plane line";
                // EXPECT_LE does not stop the test, so the x < bpl bound keeps an overlong run
                // from writing into the next row.
                for (int i = 0; i < count && x < bpl; ++i, ++x) {
                    // The file stores a whole line of red, then green, then blue, while the output
                    // interleaves them; plane is therefore the offset within a pixel.
                    if (x < w) out.rgb[(size_t(y) * w + x) * 3 + plane] = b;
                    else EXPECT_EQ(b, 0) << "pad byte";
                }
            }
        }
    // Nothing may follow the last plane line, not even a stray byte.
    EXPECT_EQ(pos, file.size());
    return out;
}

RgbImage filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    RgbImage image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.rgb.insert(image.rgb.end(), {r, g, b});
    return image;
}

std::vector<std::array<int, 3>> corners(const Mesh& m) {
    std::vector<std::array<int, 3>> out;
    for (const Triangle& t : m.triangles) out.push_back({t.a, t.b, t.c});
    return out;
}

}  // namespace

TEST(PcxWriter, RunsLiteralsAndPaddingFollowTheFormat) {
    struct Case {
        const char* what;
        RgbImage image;
        // Expected encoding of row 0's first plane line, which starts right after the header.
        std::vector<uint8_t> redLine;
    };
    // In the long run, 130 = 63 + 63 + 4 gives the markers 0xFF, 0xFF and 0xC4. In the first case
    // one pixel needs a two-byte line, hence the closing 0x00.
    const Case cases[] = {
        // A lone byte with both top bits set would read as a run marker: it becomes a run of one.
        {"high literal, odd width padded", filled(1, 1, 0xC5, 0x10, 0x3F), {0xC1, 0xC5, 0x00}},
        // 130 equal bytes: runs stop at 63.
        {"long run", filled(130, 1, 200, 0, 0), {0xFF, 200, 0xFF, 200, 0xC4, 200}},
        {"short run and literal", filled(2, 1, 7, 7, 7), {0xC2, 7}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = encodePcx(c.image);
        // Must be an ASSERT: the slice below would run past the end of a shorter file.
        ASSERT_GE(file.size(), 128 + c.redLine.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 128 + long(c.redLine.size())),
                  c.redLine)
            << c.what;
        // The bytes above cover only red; decoding the whole file checks green and blue too.
        EXPECT_EQ(strictPcxDecode(file).rgb, c.image.rgb) << c.what;
    }
}

TEST(PcxWriter, NoisyOddSizedPictureRoundTrips) {
    RgbImage image{37, 5, {}};
    // A fixed seed and wrapping unsigned arithmetic give the same picture on every run.
    uint32_t s = 12345;
    for (int i = 0; i < 37 * 5 * 3; ++i) {
        s = s * 1103515245u + 12345u;
        // Mostly repeats with some high bytes, so runs and high literals both occur.
        image.rgb.push_back(uint8_t((s >> 16) % 5 == 0 ? (s >> 8) : 0xC0 + (i / 9) % 3));
    }
    EXPECT_EQ(strictPcxDecode(encodePcx(image)).rgb, image.rgb);
}

TEST(LwoWriter, RefusesMeshesTheFormatCannotHold) {
    Mesh base;
    base.surfaces.push_back({});
    for (int i = 0; i < 3; ++i) base.addPoint({float(i), 0, 0});
    // The base has points 0 to 2 and surface 0, so index 3 and surface 1 are each just one past
    // the end. The third copy has no triangles, so an empty surface list must be refused by
    // itself.
    Mesh missingPoint = base, missingSurface = base, noSurface = base;
    missingPoint.addTriangle(0, 1, 3);
    missingSurface.addTriangle(0, 1, 2, 1);
    noSurface.surfaces.clear();
    for (const Mesh* m : {&missingPoint, &missingSurface, &noSurface})
        EXPECT_THROW(encodeLwo(*m), std::invalid_argument);
}

TEST(LwoWriter, ChunkSizesAddUpAndStayEven) {
    Mesh m;
    Surface s;
    s.name = "Odd";  // 3 letters + NUL: even as it is
    s.textured = true;
    s.map.image = "part2/xy.pcx";  // 12 letters + NUL: padded to 14
    s.map.axis = 1;
    m.surfaces.push_back(s);
    addSphere(m, 1, 0, 0);
    const std::vector<uint8_t> f = encodeLwo(m);
    // Unlike PCX, LWO numbers are big-endian.
    auto u32 = [&](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
    };
    ASSERT_EQ(std::memcmp(f.data(), "FORM", 4), 0);
    // The FORM size leaves out its own tag and size field, 8 bytes together.
    EXPECT_EQ(u32(4), f.size() - 8);
    EXPECT_EQ(std::memcmp(f.data() + 8, "LWOB", 4), 0);
    std::vector<std::string> tags, subTags;
    size_t at = 12;
    while (at + 8 <= f.size()) {
        const std::string tag(reinterpret_cast<const char*>(&f[at]), 4);
        const uint32_t size = u32(at + 4);
        tags.push_back(tag);
        EXPECT_EQ(size % 2, 0u) << tag;
        if (tag == "SURF") {
            size_t sub = at + 8 + 4;  // "Odd" + NUL
            while (sub < at + 8 + size) {
                subTags.emplace_back(reinterpret_cast<const char*>(&f[sub]), 4);
                // Sub-chunks inside SURF have a two-byte size, so their header is 6 bytes rather
                // than 8.
                const int subSize = f[sub + 4] << 8 | f[sub + 5];
                EXPECT_EQ(subSize % 2, 0) << subTags.back();
                if (subTags.back() == "TFLG") {
                    EXPECT_EQ(f[sub + 7], 2) << "axis Y is bit 1";
                }
                sub += 6 + size_t(subSize);
            }
            // Landing exactly on the end shows that the sub-chunk sizes add up to the SURF size.
            EXPECT_EQ(sub, at + 8 + size);
        }
        at += 8 + size;
    }
    EXPECT_EQ(at, f.size());
    EXPECT_EQ(tags, (std::vector<std::string>{"PNTS", "SRFS", "POLS", "SURF"}));
    // Order matters here: the texture sub-chunks apply to the texture that CTEX opened.
    EXPECT_EQ(subTags, (std::vector<std::string>{"COLR", "CTEX", "TFLG", "TSIZ", "TCTR", "TIMG"}));
}

TEST(Geometry, SolidsAreClosedAndWoundOutward) {
    struct Case {
        const char* what;
        Mesh mesh;
        // Zero means no expected volume; only the sign is then checked.
        float volume;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, float volume, auto build) {
        Mesh m;
        m.surfaces.push_back({});
        build(m);
        cases.push_back({what, m, volume});
    };
    const float pi = 3.14159265f;
    add("sphere", 4.0f / 3 * pi, [](Mesh& m) { addSphere(m, 1, 3, 0); });
    // A torus holds 2 * pi^2 * R * r^2, about 1.78 for radii 1 and 0.3.
    add("torus", 2 * pi * pi * 1.0f * 0.3f * 0.3f, [](Mesh& m) { addTorus(m, 1, 0.3f, 64, 24, 0); });
    add("can", 0, [](Mesh& m) { addCan(m, 32, 0); });
    // The field is positive inside and zero on the surface. A radius of 0.8 leaves 0.2 to the box
    // walls, so the box does not cut the sphere open.
    add("marching sphere", 4.0f / 3 * pi * 0.8f * 0.8f * 0.8f, [](Mesh& m) {
        polygonise(
            m, [](Vec3 p) { return 0.8f - length(p); }, {-1, -1, -1}, {1, 1, 1}, 24, 0);
    });
    add("simplified sphere", 4.0f / 3 * pi * 0.8f * 0.8f * 0.8f, [](Mesh& m) {
        const Field f = [](Vec3 p) { return 0.8f - length(p); };
        polygonise(m, f, {-1, -1, -1}, {1, 1, 1}, 24, 0);
        simplify(m, 400, f);
        EXPECT_LE(m.triangles.size(), 400u);
    });
    for (const Case& c : cases) {
        EXPECT_EQ(closedSurfaceFault(corners(c.mesh)), "") << c.what;
        // The sign reveals the winding only if the mesh is closed, which the line above checks.
        const float v = signedVolume(c.mesh);
        EXPECT_GT(v, 0) << c.what << " is wound inward";
        if (c.volume > 0) {
            // Flat facets only approximate a curved solid, so 4 per cent is allowed.
            EXPECT_NEAR(v, c.volume, 0.04f * c.volume) << c.what;
        }
        for (const Triangle& t : c.mesh.triangles) {
            // The cross product of two edges is twice the triangle's area, and its direction gives
            // the normal, which a zero-length result cannot.
            const Vec3 a = c.mesh.points[t.a], b = c.mesh.points[t.b], d = c.mesh.points[t.c];
            ASSERT_GT(length(cross(b - a, d - b)), 1e-7f) << c.what << ": a triangle without area";
        }
    }
}
