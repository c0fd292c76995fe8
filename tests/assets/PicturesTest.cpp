// Every picture through the show's own image factory, at the size the show loads it, and
// through ImageMagick for an opinion that is not ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "GeneratedTree.h"
#include "image/ImageFactory.h"
#include "core/Bitmap.h"

namespace {

enum class Use {
    Additive,   // added to the frame: every edge pixel black
    Strip,      // added, and scrolled round top to bottom: black left and right columns
    Opaque,     // drawn over or blended: only not blank
    Height,     // a height image: the relief is in the blue channel
    Tiling,     // the rotozoom map: seamless both ways, and two layers must not saturate
    Highlight,  // an environment map of a shiny object over a black sky: a highlight, and a
                // lit rim so that the outline shows
    Sheen,      // a reflection looked up off a flat face and moved by a relief's slope, wrapping
                // round the map: lit everywhere, with no seam where it wraps
    Feedback    // added every frame onto a blur of the last frame: dim, its light in small shapes
};

struct ShowPicture {
    const char* path;
    int width, height;              // the Bitmap the show loads it into
    int sourceWidth, sourceHeight;  // what the show passes to loadInto
    bool resample;
    Use use;
};

const ShowPicture kPictures[] = {
    {"transitions/vellatrox512x256.pcx", 512, 256, 512, 256, true, Use::Opaque},
    {"part1/rotomap.pcx", 256, 256, 256, 256, false, Use::Tiling},
    {"part1/v.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/e.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/l.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/a.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/t.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/r.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/o.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/x.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part1/flare.pcx", 256, 256, 256, 256, false, Use::Additive},
    {"part1/presents.jpg", 512, 64, 512, 64, false, Use::Additive},
    {"part2/purpfla64.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part2/grfla32.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part2/bluefla32.pcx", 64, 64, 64, 64, false, Use::Additive},
    {"part2/bolltex.pcx", 256, 256, 256, 256, true, Use::Opaque},
    {"part2/pearltex.pcx", 256, 256, 256, 256, true, Use::Opaque},
    {"part3/land.pcx", 256, 256, 256, 256, true, Use::Opaque},
    {"part3/moln2.jpg", 256, 256, 256, 256, true, Use::Additive},
    {"part3/moln.pcx", 256, 256, 256, 256, true, Use::Height},
    {"part3/fong.pcx", 256, 256, 256, 256, true, Use::Highlight},
    {"part3/partFlare.jpg", 256, 256, 256, 256, false, Use::Additive},
    {"part4/coding.pcx", 118, 44, 118, 44, false, Use::Additive},
    {"part4/music.pcx", 118, 44, 118, 44, false, Use::Additive},
    {"part4/design.pcx", 118, 44, 118, 44, false, Use::Additive},
    {"part4/dunholt.jpg", 512, 128, 512, 64, true, Use::Additive},
    {"part4/porvex.jpg", 512, 128, 512, 64, true, Use::Additive},
    {"part4/salmira.jpg", 512, 128, 512, 64, true, Use::Additive},
    {"part4/ivena.jpg", 512, 128, 512, 64, true, Use::Additive},
    {"part5/envTex.jpg", 256, 256, 256, 256, true, Use::Feedback},
    {"part6/envmap.jpg", 256, 256, 256, 256, true, Use::Opaque},
    {"Part6/particle.jpg", 64, 64, 64, 64, false, Use::Additive},
    {"part6/greets.pcx", 32, 2200, 32, 2200, true, Use::Strip},
    {"part7/end.pcx", 256, 256, 256, 256, true, Use::Height},
    {"part7/fong.jpg", 256, 256, 256, 256, true, Use::Sheen},
};

const uint32_t kUntouched = 0x5A5A5A5Au;

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }
int brightest(uint32_t p) { return std::max({channel(p, 16), channel(p, 8), channel(p, 0)}); }

// The picture as the show gets it: through the factory, from inside the data tree.
std::vector<uint32_t> loadAsTheShowDoes(const ShowPicture& p) {
    InDirectory inTree(generatedTreeDir());
    Bitmap bitmap(p.width, p.height);
    std::fill(bitmap.pixels, bitmap.pixels + p.width * p.height, kUntouched);
    VOR_ImageFactory factory;
    factory.loadInto(&bitmap, p.path, p.sourceWidth, p.sourceHeight, p.resample);
    return std::vector<uint32_t>(bitmap.pixels, bitmap.pixels + p.width * p.height);
}

// Mean difference between neighbouring pixels across a seam against inside the picture.
double seamRatio(const std::vector<uint32_t>& px, int w, int h, bool acrossColumns) {
    double seam = 0, inside = 0;
    for (int i = 0; i < (acrossColumns ? h : w); ++i) {
        auto at = [&](int along) {
            return acrossColumns ? px[size_t(i) * w + along] : px[size_t(along) * w + i];
        };
        const int n = acrossColumns ? w : h;
        for (int shift : {0, 8, 16}) {
            seam += std::abs(channel(at(n - 1), shift) - channel(at(0), shift));
            inside += std::abs(channel(at(n / 2), shift) - channel(at(n / 2 - 1), shift));
        }
    }
    return seam / std::max(1.0, inside);
}

}  // namespace

TEST(Pictures, LoadThroughTheShowsFactoryAndLookTheirPart) {
    for (const ShowPicture& p : kPictures) {
        SCOPED_TRACE(p.path);
        const std::vector<uint32_t> px = loadAsTheShowDoes(p);
        ASSERT_EQ(std::count(px.begin(), px.end(), kUntouched), 0) << "the file does not fill its bitmap";
        const size_t lit = size_t(
            std::count_if(px.begin(), px.end(), [](uint32_t c) { return brightest(c) > 24; }));
        const int peak = brightest(*std::max_element(
            px.begin(), px.end(), [](uint32_t a, uint32_t b) { return brightest(a) < brightest(b); }));
        const int w = p.width, h = p.height;
        if (p.use == Use::Feedback) {
            // The blur loses a few levels a frame: a pixel that keeps getting more than that
            // climbs to 255, so the map stays dim and keeps most of its light in narrow shapes
            // (a brightest texel of 44 keeps the part's saturated pixels under 15 %).
            double sum = 0;
            for (uint32_t c : px) sum += brightest(c);
            EXPECT_GE(peak, 12) << "too dark to show";
            EXPECT_LE(peak, 48) << "saturates on the blur";
            EXPECT_LT(sum / double(px.size()), peak / 3.0) << "light spread too wide";
            continue;
        }
        EXPECT_GT(lit, px.size() / 100) << "blank";
        EXPECT_GE(peak, 64) << "too dark to show";

        switch (p.use) {
            case Use::Additive:
            case Use::Strip: {
                // JPEG's blocks may leave a trace of a level or two; PCX keeps exact black.
                const int allowed = std::string(p.path).find(".jpg") != std::string::npos ? 2 : 0;
                int worst = 0;
                if (p.use == Use::Additive)
                    for (int x = 0; x < w; ++x)
                        worst = std::max(
                            {worst, brightest(px[size_t(x)]), brightest(px[size_t(h - 1) * w + x])});
                for (int y = 0; y < h; ++y)
                    worst = std::max(
                        {worst, brightest(px[size_t(y) * w]), brightest(px[size_t(y) * w + w - 1])});
                EXPECT_LE(worst, allowed) << "an additive picture needs black edges";
                break;
            }
            case Use::Height: {
                int lo = 255, hi = 0;
                for (uint32_t c : px) {
                    lo = std::min(lo, channel(c, 0));
                    hi = std::max(hi, channel(c, 0));
                    ASSERT_GE(channel(c, 0), std::max(channel(c, 16), channel(c, 8)))
                        << "the height lives in blue";
                }
                EXPECT_GE(hi - lo, 160) << "a flat relief";
                break;
            }
            case Use::Tiling:
                // Two layers are added with saturation: each must stay at or below half.
                EXPECT_LE(peak, 127);
                EXPECT_LT(seamRatio(px, w, h, true), 2.0) << "visible seam left to right";
                EXPECT_LT(seamRatio(px, w, h, false), 2.0) << "visible seam top to bottom";
                break;
            case Use::Highlight:
                EXPECT_GE(peak, 240) << "no highlight";
                EXPECT_GE(brightest(px[size_t(h / 2) * w + 1]), 64) << "the outline is lost on black";
                EXPECT_GE(brightest(px[0]), 64) << "a black corner the relief can push lookups to";
                break;
            case Use::Sheen: {
                int darkest = 255;
                for (uint32_t c : px) darkest = std::min(darkest, brightest(c));
                EXPECT_GE(darkest, 64) << "a dark patch the relief can turn onto";
                EXPECT_LT(seamRatio(px, w, h, true), 2.0) << "visible seam left to right";
                EXPECT_LT(seamRatio(px, w, h, false), 2.0) << "visible seam top to bottom";
                // A flat face reads row 128 at a column that sweeps about 21-235 as the wall
                // swings: along there the colour must stay one family and change gently, or
                // the whole plate flickers through hues.
                for (int shift : {0, 8, 16}) {
                    int lo = 255, hi = 0, step = 0;
                    for (int u = 21; u <= 235; ++u) {
                        const int c = channel(px[size_t(128) * w + u], shift);
                        lo = std::min(lo, c);
                        hi = std::max(hi, c);
                        step = std::max(step, std::abs(c - channel(px[size_t(128) * w + u - 1], shift)));
                    }
                    EXPECT_LE(hi - lo, 100) << "the face runs through too many colours, channel " << shift;
                    EXPECT_LE(step, 6) << "the face's colour jumps between columns, channel " << shift;
                }
                break;
            }
            case Use::Opaque:
            case Use::Feedback: break;
        }
    }
}

TEST(Pictures, ImageMagickReadsTheSamePixelsAsTheShow) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::string scratch = makeTempDir() + "/pixels.rgb";
    for (const ShowPicture& p : kPictures) {
        // Their own size, without resampling: the file's pixels as they are.
        if (p.sourceWidth != p.width || p.sourceHeight != p.height) continue;
        SCOPED_TRACE(p.path);
        const std::string file = generatedTreeDir() + "/" +
                                 std::string(p.path == std::string("Part6/particle.jpg")
                                                 ? "part6/particle.jpg"
                                                 : p.path);
        const std::string command = "convert '" + file + "' -depth 8 rgb:'" + scratch + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(scratch, std::ios::binary);
        const std::string rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(rgb.size(), size_t(p.width) * p.height * 3);
        const std::vector<uint32_t> px = loadAsTheShowDoes(p);
        size_t differing = 0;
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t theirs = uint32_t(uint8_t(rgb[i * 3])) << 16 |
                                    uint32_t(uint8_t(rgb[i * 3 + 1])) << 8 | uint8_t(rgb[i * 3 + 2]);
            if ((px[i] & 0xFFFFFFu) != theirs) ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}
