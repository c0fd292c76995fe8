/*
 * Builds SURF bodies byte by byte, parses them, translates the result into a polygon surface and
 * checks names, blend flags, texture masks, texel coordinates and trace output. The helpers form a
 * chain: planarSurface makes a body, surfaceFrom parses it, and translate does both steps and
 * keeps the parsed surface beside the translated one. Sub-chunk order carries meaning, since a
 * texture setting applies to the texture opened before it. The translated surface is a raw pointer
 * that the test must delete, while the parsed one frees itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "LwoBytes.h"
#include "TestSupport.h"
#include "engine/Random.h"
#include "lightwave/LightwaveSurface.h"
#include "lightwave/PolygonSurface.h"
#include "lightwave/PolygonTexture.h"
#include "lightwave/SurfaceTranslation.h"
#include "core/Bitmap.h"

namespace {

// A SURF body parsed on its own.
std::unique_ptr<LightwaveSurface> surfaceFrom(const Bytes& body, std::string* out = nullptr) {
    // A failed parse is recorded as a test failure, yet the surface is still returned, so callers
    // never get null. Capturing keeps the parser's traces off the test output even when the caller
    // passes no string for them.
    auto s = std::make_unique<LightwaveSurface>();
    Captured c = capture([&] { EXPECT_TRUE(s->parse(ByteReader(body.data.data(), body.size()))); });
    if (out) *out = c.out;
    return s;
}

Bytes vec(float x, float y, float z) { return Bytes().f32(x).f32(y).f32(z); }

// A planar colour texture with the given axis flags, size (2, 2, 2), centred on the origin.
Bytes planarSurface(uint16_t flags, const char* kind = "Planar Image Map") {
    // CTEX has to come first: it makes the colour texture current, and the flags, size, centre and
    // image name after it land there.
    return Bytes()
        .name("Skin")
        .sub("CTEX", Bytes().name(kind))
        .sub("TFLG", Bytes().u16(flags))
        .sub("TSIZ", vec(2, 2, 2))
        .sub("TCTR", vec(0, 0, 0))
        .sub("TIMG", Bytes().name("missing.pcx"));
}

// Holds both stages of one surface, so a test can compare what was parsed with what was
// translated. Only lwo is freed with the struct; surface belongs to the test.
struct Translated {
    std::unique_ptr<LightwaveSurface> lwo;
    PolygonSurface* surface = nullptr;
    Captured traces;
};

Translated translate(const Bytes& body) {
    Translated t;
    t.lwo = surfaceFrom(body);
    // Parsing is over by now, so traces holds only what the translation prints.
    t.traces = capture([&] { t.surface = translateSurface(t.lwo.get()); });
    return t;
}

}  // namespace

TEST(Surface, ParsesTheSubChunksTheShowUses) {
    std::string out;
    // The order is the point of this body: one TFLG ahead of every texture, then a lower-case tag,
    // then a texture type that is skipped between CTEX and its TIMG.
    auto s = surfaceFrom(Bytes()
                             .name("Hide")
                             .sub("COLR", Bytes().u8(0x12).u8(0x34).u8(0x56).u8(0))
                             .sub("FLAG", Bytes().u16(4))
                             .sub("tran", Bytes().u16(1))
                             .sub("TFLG", Bytes().u16(2))  // before any texture
                             .sub("CTEX", Bytes().name("Planar Image Map"))
                             .sub("TSIZ", vec(1, 2, 3))
                             .sub("DTEX", Bytes().name("Planar Image Map"))  // not followed
                             .sub("TIMG", Bytes().name("a\\b.pcx")),
                         &out);
    EXPECT_EQ(s->name, "Hide");
    // The first three COLR bytes are red, green and blue; the fourth leaves no mark in rgb.
    EXPECT_EQ(s->colour.rgb, 0x123456u);
    EXPECT_EQ(s->transparency.word, 1);
    // Compares the whole output, so the early TFLG must give this one line and the skipped DTEX
    // must give none.
    EXPECT_EQ(out, "current texture is null, but texture def chunk found \n");
    EXPECT_EQ(s->colourTexture.kindName, "Planar Image Map");
    // The early TFLG carried 2; zero here shows it was dropped and not kept for the texture that
    // followed.
    EXPECT_EQ(s->colourTexture.flags.word, 0);
    EXPECT_EQ(s->colourTexture.size.vector.z, 3.0);
    // The DTEX block is skipped, so its TIMG lands in the colour texture.
    EXPECT_TRUE(s->colourTexture.hasImage);
    EXPECT_STREQ(s->colourTexture.imageName.text(), "a\\b.pcx");
    EXPECT_FALSE(s->transparencyTexture.hasImage);
}

TEST(Surface, LongNamesAreCopiedWholeAndAMissingLastPadIsNoFault) {
    // 300 characters is more than a one-byte length could count.
    std::string name(300, 'n');
    auto s = surfaceFrom(Bytes().name(name));
    EXPECT_EQ(s->name, name);
    Bytes unpadded;
    unpadded.tag("Skin").u8(0);  // five bytes: the pad byte would be the sixth
    EXPECT_EQ(surfaceFrom(unpadded)->name, "Skin");
}

TEST(Surface, TransparencyWordGivesValueAndFlags) {
    struct Case {
        uint16_t word;
        double transparency;
        uint32_t flags;
    } cases[] = {{0, 0.0, 0}, {128, 0.0, 0x24}, {1, 1.0, 0x24}, {0xFFFF, 0.0, 0x24}};
    // Any non-zero word here switches the blend flags on, even where the resulting transparency is
    // 0.0, as with 128 and 0xFFFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Translated t = translate(Bytes().name("S").sub("TRAN", Bytes().u16(c.word)));
        EXPECT_EQ(t.surface->transparency, c.transparency);
        EXPECT_EQ(t.surface->blendFlags, c.flags);
        EXPECT_EQ(t.surface->textureMask, 0u);
        // surfaceModes works from the parsed surface, so this holds it to the same flags as the
        // translation.
        EXPECT_EQ(surfaceModes(*t.lwo).blendFlags, c.flags);
        delete t.surface;
    }
}

TEST(Surface, PlanarCoordinatesFollowTheAxisFlags) {
    struct Case {
        uint16_t flags;
        float x, y, z;
        float u, v;
    } cases[] = {
        {4, 1, 0, 1, 255, 127},  // Z axis: u from x, v from y
        {4, -1, -1, 0, 0, 0},
        {1, 0.5f, 0.5f, -0.5f, 63, 191},  // X axis: u from z, v from y
        {2, 1, 5, -1, 255, 0},            // Y axis: u from x, v from z
        {3, 1, 5, -1, 255, 0},            // bits 0 and 1: the higher wins
        {0, 0.5f, 0.5f, -0.5f, 63, 191},  // no bit: axis X
    };
    // With size 2 and centre 0 the expected values fit (p / 2 + 0.5) * 255 cut to a whole number:
    // 1 gives 255, 0 gives 127, 0.5 gives 191 and -0.5 gives 63.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Translated t = translate(planarSurface(c.flags));
        // Stops here if no image map was made, because map would then be null and is dereferenced
        // below.
        ASSERT_EQ(t.surface->textureMask, 1u);
        const PolygonTexture* map = t.surface->map(PolygonSurface::kImageMap);
        EXPECT_EQ(map->kind, 1);
        float u, v;
        textureCoordinates(map, c.x, c.y, c.z, u, v);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
        delete t.surface;
    }
}

TEST(Surface, KindNamesIgnoreLetterCase) {
    struct Case {
        const char* kind;
        int expected;
    } cases[] = {{"planar image map", 1},
                 {"CYLINDRICAL Image Map", 2},
                 {"Spherical Image Map", 0},
                 {"Cubic Image Map", 1}};
    // The last case names no known projection and is expected to end up with the same kind as
    // planar.
    for (const Case& c : cases) {
        Translated t = translate(planarSurface(4, c.kind));
        EXPECT_EQ(t.surface->map(PolygonSurface::kImageMap)->kind, c.expected) << c.kind;
        delete t.surface;
    }
}

TEST(Surface, TextureWithoutImageLeavesTheSurfaceUntextured) {
    // The body opens a colour texture but has no TIMG, so there is no picture to make a map from,
    // and nothing is traced either.
    Translated t = translate(Bytes().name("S").sub("CTEX", Bytes().name("Planar Image Map")));
    EXPECT_EQ(t.surface->textureMask, 0u);
    EXPECT_EQ(t.surface->map(PolygonSurface::kImageMap), nullptr);
    EXPECT_EQ(t.traces.out, "");
    delete t.surface;
}

TEST(Surface, ColourAndTransparencyImagesGiveMaskNineAndTheirOwnFlags) {
    Bytes body = planarSurface(4);
    // TTEX makes the transparency texture current, so the second TIMG goes there and leaves the
    // colour image's name alone.
    body.sub("TRAN", Bytes().u16(1))
        .sub("TTEX", Bytes().name("Planar Image Map"))
        .sub("TIMG", Bytes().name("other.pcx"));
    Translated t = translate(body);
    // 9 is 1 for the image map plus 8 for the transparency map.
    EXPECT_EQ(t.surface->textureMask, 9u);
    // Differs from the 0x24 that a transparent surface without textures gets.
    EXPECT_EQ(t.surface->blendFlags, 0x44u);
    EXPECT_EQ(surfaceModes(*t.lwo).textureMask, 9u);
    // Each picture goes through a factory of its own, at 256 x 256.
    EXPECT_EQ(occurrences(t.traces.out, "VOR_ImageFactory constructor gets called"), 2);
    EXPECT_NE(t.traces.out.find("trying to load other.pcx with loader number 0."), std::string::npos);
    Bitmap* image = t.surface->map(PolygonSurface::kTransparencyMap)->image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 256);
    EXPECT_EQ(image->height, 256);
    delete t.surface;
}

TEST(Surface, TextureImageIsLoadedResampledFromTheFile) {
    TempDir dir;
    std::string file = dir.file("checker.pcx");
    // Red holds the column and green the row, so a swapped axis or a shifted pixel changes the
    // value. At 256 x 256 the file already has the texture's size, so resampling must leave each
    // pixel as it was.
    writePcx(file, 256, 256, [](int x, int y) { return uint32_t(x << 16 | y << 8 | 0x5A); });
    Bytes body =
        Bytes().name("S").sub("CTEX", Bytes().name("Planar Image Map")).sub("TIMG", Bytes().name(file));
    Translated t = translate(body);
    Bitmap* image = t.surface->map(PolygonSurface::kImageMap)->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], 0x0000005Au);
    // Row 3, column 200, with rows stored one after another from the top: 200 is 0xC8, so the
    // pixel is 0x00C8035A.
    EXPECT_EQ(image->pixels[3 * 256 + 200], uint32_t(200 << 16 | 3 << 8 | 0x5A));
    delete t.surface;
}

TEST(Surface, NonPlanarAndMissingMapsScatterWholeTexels) {
    Translated t = translate(planarSurface(4, "Cylindrical Image Map"));
    const PolygonTexture* map = t.surface->map(PolygonSurface::kImageMap);
    std::set<std::pair<float, float>> seen;
    // Odd turns pass the cylindrical map and even turns pass null, ten calls each, and both must
    // give coordinates within 0..255.
    for (int i = 0; i < 20; ++i) {
        float u, v;
        textureCoordinates(i % 2 ? map : nullptr, 1, 1, 1, u, v);
        EXPECT_EQ(u, float(int(u)));
        EXPECT_GE(u, 0);
        EXPECT_LE(u, 255);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
        seen.insert({u, v});
    }
    // Asks for more than half of the 20 pairs to differ, which leaves room for chance repeats.
    EXPECT_GT(seen.size(), 10u);
    delete t.surface;
}

TEST(Surface, PlanarCoordinatesDrawTwoRandomNumbers) {
    Translated t = translate(planarSurface(4));
    // Restarting after the translation keeps any numbers drawn there out of the count.
    resetRandom();
    float u, v;
    textureCoordinates(t.surface->map(PolygonSurface::kImageMap), 0, 0, 0, u, v);
    // Equals the third number of a fresh sequence only if the call above drew exactly two, so
    // planar mapping moves the shared sequence on although its result does not depend on it.
    int32_t third = randomNumber();
    resetRandom();
    randomNumber();
    randomNumber();
    EXPECT_EQ(third, randomNumber());
    delete t.surface;
}

TEST(Surface, ZeroSizedPlanarAxisGivesTexelZeroNotInfinity) {
    // No TSIZ is given. With a size of zero, 1 / 0 would be infinite for u and 0 / 0 not a number
    // for v; both must come out as texel 0.
    Translated t = translate(Bytes()
                                 .name("S")
                                 .sub("CTEX", Bytes().name("Planar Image Map"))
                                 .sub("TFLG", Bytes().u16(4))
                                 .sub("TIMG", Bytes().name("x.pcx")));
    float u, v;
    textureCoordinates(t.surface->map(PolygonSurface::kImageMap), 1, 0, 0, u, v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    delete t.surface;
}

TEST(Surface, DeletingASurfaceDeletesItsFirstThreeMapsWithTraces) {
    auto* surface = new PolygonSurface;
    auto* env = new PolygonTexture;
    env->setImage(new Bitmap(256, 256));
    surface->setMap(PolygonSurface::kEnvironmentMap, env);
    // Set after the environment map but expected to be deleted first: the traces follow slot
    // order, not the order of the setMap calls. It has no image, hence the "already null" line.
    surface->setMap(PolygonSurface::kImageMap, new PolygonTexture);
    // 1 for the image map plus 2 for the environment map; setMap itself keeps the mask up to date.
    EXPECT_EQ(surface->textureMask, 3u);
    Captured c = capture([&] { delete surface; });
    EXPECT_EQ(c.out,
              "about to delete a polygon surface \n"
              "deallocating polygon texture \n"
              "ey - image already null ? \n"
              "done dealocating polygon texture \n"
              "deallocating polygon texture \n"
              "now i should delete an image \n"
              "deallocated internal Bitmap buffer \n"
              "done dealocating polygon texture \n"
              "done deleting a polygon surface \n");
}

TEST(Surface, TranslatingNothingSaysSo) {
    PolygonSurface* s = nullptr;
    // Null input still yields a new, untextured surface, which the caller has to delete like any
    // other.
    Captured c = capture([&] { s = translateSurface(nullptr); });
    EXPECT_EQ(c.out, "trying to translate NULL surface !! \n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textureMask, 0u);
    delete s;
}
