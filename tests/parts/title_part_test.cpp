#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "image/ImageFactory.h"
#include "parts/TitlePart.h"
#include "runtime/Bitmap.h"
#include "runtime/PixelOps.h"

// Helpers for the part tests of this binary (credits_part_test.cpp uses them too).
namespace parttest {

namespace {

// Removes the generated tree when the test process ends.
struct TemporaryTree {
    std::string path;
    ~TemporaryTree() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

std::string findDataTree(TemporaryTree& temporary, std::string& why) {
    const std::string generator = std::string(VT_BUILD_DIR) + "/bin/vellatrox-assets";
    if (access(generator.c_str(), X_OK) == 0) {
        char pattern[] = "/tmp/vt-parts-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            temporary.path = pattern;
            const std::string command = "'" + generator + "' '" + temporary.path + "' > /dev/null";
            if (std::system(command.c_str()) == 0) return temporary.path;
        }
    }
    if (std::filesystem::is_directory(std::string(VT_DATA_TREE) + "/part1")) return VT_DATA_TREE;
    why = "no data tree: neither " + generator + " nor " + VT_DATA_TREE + " is there";
    return std::string();
}

// CRC-32 of PNG chunks (polynomial 0xEDB88320), over the chunk type and data.
uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out, start));
}

}  // namespace

// Generates the show's data once per test process and makes it the current directory, since
// the parts open their files by relative path. False, with the reason, when there is none.
bool enterDataTree(std::string* why) {
    static TemporaryTree temporary;
    static std::string reason;
    static const std::string tree = findDataTree(temporary, reason);
    if (tree.empty() || chdir(tree.c_str()) != 0) {
        *why = reason.empty() ? "cannot enter " + tree : reason;
        return false;
    }
    return true;
}

// What fn prints on standard output.
std::string standardOutputOf(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Whether every line occurs in text in this order, with anything else between them.
testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos)
            return testing::AssertionFailure() << "missing, or out of order: \"" << line << "\" in:\n" << text;
        at += line.size();
    }
    return testing::AssertionSuccess();
}

// Writes the bitmap as an RGB PNG under <build>/stills/ for looking at. The pixels go into
// stored (uncompressed) deflate blocks, so no compression library is needed.
void writeStill(const Bitmap& image, const std::string& name) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[y * image.width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? 1 : 0);  // the last block is marked final
        zlib.insert(zlib.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, b << 16 | a);

    std::vector<uint8_t> header;
    putBig32(header, uint32_t(image.width));
    putBig32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});

    const std::string dir = std::string(VT_BUILD_DIR) + "/stills";
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << dir << "/" << name;
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
}

}  // namespace parttest

namespace {

constexpr int W = 512;
constexpr int H = 256;

class TitlePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new TitlePart());
        part->init(&frame);
    }

    // Renders at show time t with the part started at start, so that T = t - start.
    const Bitmap& renderAt(float t, float start = 0.0f) {
        part->start = start;
        part->render(&frame, t);
        return frame;
    }

    Vector letterPosition(int i) const { return part->scene()->object(i)->position.getValue(); }

    Bitmap frame{W, H};
    std::unique_ptr<TitlePart> part;
};

void expectNear(const Vector& actual, double x, double y, double z, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-5) << what;
    EXPECT_NEAR(actual.y, y, 1e-5) << what;
    EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

TEST_F(TitlePartTest, LettersFlyFromTheirStartsIntoARowAndBounceBack) {
    struct Case {
        float t;
        double fraction;  // of the way from start to end
        const char* what;
    };
    // s = 0.14 t - 2.5: t = 21 gives s = 0.44 (single precision: 0.44000006); t = 25.5 gives
    // s = 1.07, d = 1 - |sin(16 * 0.07)| * 0.06 / 1.07^8 = 0.968568.
    const Case cases[] = {
        {0.0f, 0.0, "s = -2.5: still at the start"},
        {17.0f, 0.0, "s = -0.12: still at the start"},
        {21.0f, 0.44000006, "on the way"},
        {25.0f, 1.0, "s = 1: in the row"},
        {25.5f, 0.968568, "bouncing back towards the start"},
    };
    for (const Case& c : cases) {
        renderAt(c.t);
        for (int i = 0; i < TitlePart::kLetterCount; ++i) {
            const float* end = TitlePart::kLetterEnd[i];
            const double sx = end[0] * 6.2, sy = end[1], sz = -30.0;
            expectNear(letterPosition(i), sx + (end[0] - sx) * c.fraction, sy + (end[1] - sy) * c.fraction,
                       sz + (0.0 - sz) * c.fraction, c.what);
        }
    }
    // The first letter's two ends, spelled out.
    expectNear(part->letterStart(0), -34.72, 0.32, -30.0, "letter 1 start");
    renderAt(25.0f);
    expectNear(letterPosition(0), -5.6, 0.32, 0.0, "letter 1 end");
    expectNear(letterPosition(8), 5.6, 0.0, 0.0, "letter 9 end");
}

TEST_F(TitlePartTest, FlareRingHasFivePointsAFifthOfATurnApart) {
    renderAt(0.0f);
    for (int k = 0; k < TitlePart::kFlareCount; ++k) expectNear(part->flarePoint(k), 0, 0, 0, "radius 0 at t = 0");

    // At t = 2: r = sin 1, z = -10 r sin 2, point k at angle 2 + k * 2 pi / 5.
    const float t = 2.0f;
    renderAt(t);
    const double r = std::sin(1.0);
    for (int k = 0; k < TitlePart::kFlareCount; ++k) {
        const double a = t + k * 1.2566371;
        const Vector& p = part->flarePoint(k);
        EXPECT_NEAR(p.x, r * std::sin(a), 1e-5) << "point " << k;
        EXPECT_NEAR(p.y, r * std::cos(a), 1e-5) << "point " << k;
        EXPECT_NEAR(p.z, -10.0 * r * std::sin(2.0), 1e-5) << "point " << k;
    }
    const ParticleSystem* flare = static_cast<ParticleSystem*>(part->scene()->object(TitlePart::kLetterCount));
    EXPECT_EQ(flare->pointCount(), TitlePart::kFlareCount);
    EXPECT_EQ(part->scene()->objectCount(), TitlePart::kLetterCount + 1);
}

TEST_F(TitlePartTest, PresentsGlowsOnlyBetweenEightAndTwelveSecondsIntoThePart) {
    // Everything but the presents picture follows the show's clock, so frames at one show time
    // with different part starts differ only by the picture.
    const float t = 30.0f;
    const std::vector<uint32_t> without(renderAt(t, t - 7.0f).pixels, frame.pixels + W * H);
    // Before the part's start (T = -3) the rotozoomers and the scene are drawn all the same.
    for (float T : {8.0f, 12.0f, 12.5f, -3.0f}) {
        renderAt(t, t - T);
        EXPECT_TRUE(std::equal(without.begin(), without.end(), frame.pixels)) << "T = " << T;
    }

    Bitmap presents(512, 64);
    VOR_ImageFactory factory;
    factory.loadInto(&presents, "part1/presents.jpg", 512, 64, false);
    renderAt(t, t - 10.0f);
    int lit = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t expected = without[y * W + x];
            if (y >= 96 && y < 160) {
                const uint32_t p = presents.pixels[(y - 96) * 512 + x];
                // Full brightness 255: each channel becomes (c * 255) >> 8, the top byte 0.
                const uint32_t scaled = ((p >> 16 & 0xFF) * 255 >> 8) << 16 | ((p >> 8 & 0xFF) * 255 >> 8) << 8 |
                                        ((p & 0xFF) * 255 >> 8);
                expected = pixelops::addSaturateReference(expected, scaled);
                lit += scaled != 0;
            }
            ASSERT_EQ(frame.pixels[y * W + x], expected) << "T = 10 at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(lit, 1000) << "the presents picture should not be black";
    EXPECT_GT(std::count_if(without.begin(), without.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), W * H / 2)
        << "the rotozoomers cover the frame";
}

TEST_F(TitlePartTest, InitLoadsEveryLetterInTitleOrderAndTheDestructorTracesItsRelease) {
    Bitmap other(W, H);
    TitlePart* doomed = nullptr;
    const std::string loading = parttest::standardOutputOf([&] {
        doomed = new TitlePart();
        doomed->init(&other);
    });
    std::vector<std::string> loads;
    for (const char* path : {"rotomap", "rotomap", "v", "e", "l", "l", "a", "t", "r", "o", "x", "flare"})
        loads.push_back(std::string("trying to load part1/") + path + ".pcx with loader number 0. \n");
    loads.push_back("trying to load part1/presents.jpg with loader number 1. \n");
    EXPECT_TRUE(parttest::linesInOrder(loading, loads));

    const std::string release = parttest::standardOutputOf([&] { delete doomed; });
    std::vector<std::string> order(TitlePart::kLetterCount, "deallocated internal Bitmap buffer \n");
    order.push_back("deallocating a sex scene \n");
    for (int j = 0; j < 10; ++j) {
        order.push_back("deleting object " + std::to_string(j) + " \n");
        order.push_back("deallocated TCB list \n");
    }
    order.push_back("deallocated internal Bitmap buffer \n");  // the flare image
    order.push_back("deleting a NewRenderDriver \n");
    order.push_back("deallocated part1 \n");
    EXPECT_TRUE(parttest::linesInOrder(release, order));
    EXPECT_EQ(release.compare(0, order[0].size(), order[0]), 0) << "the letter images go first";
}

TEST_F(TitlePartTest, WritesStillsOfItsKeyMoments) {
    // t = 0: the flares on the origin; 10: presents at full glow; 22.5: letters on the way;
    // 25: the row; 30: the ring wide open.
    for (float t : {0.0f, 10.0f, 22.5f, 25.0f, 30.0f}) {
        renderAt(t);
        parttest::writeStill(frame, "title-t" + std::to_string(int(t * 10)) + ".png");
    }
}

}  // namespace
