#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "image/ImageFactory.h"
#include "parts/CreditsPart.h"
#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "script/ActionTable.h"
#include "PartTestSupport.h"

namespace {

constexpr int W = 512;
constexpr int H = 256;
// Where the 118 x 44 captions land on a 512 x 256 frame, and the 512 x 128 portraits.
constexpr int kCaptionLeft = 197;
constexpr int kCaptionTop = 150;
constexpr int kPictureTop = 80;

uint32_t scaleRgb(uint32_t p, uint32_t b) {
    return ((p >> 16 & 0xFF) * b >> 8) << 16 | ((p >> 8 & 0xFF) * b >> 8) << 8 | ((p & 0xFF) * b >> 8);
}

TEST(CreditsSmear, QuarterAboveQuarterBelowHalfLeftInPlaceWithoutCarries) {
    struct Case {
        const char* what;
        std::vector<uint32_t> before;  // 3 x 4
        std::vector<uint32_t> after;
    };
    constexpr uint32_t P = 0x80808080u, F = 0xFFFFFFFFu;
    const Case cases[] = {
        // A lone pixel in row 2 reaches row 1 through "down" (old) and row 2 again through "up"
        // and "left" (both already new); its own old value is not part of the sum.
        {"lone pixel",
         {0, 0, 0,  //
          0, 0, 0,  //
          0, P, 0,  //
          0, 0, 0},
         {0, 0, 0,                      //
          0, 0x20202020u, 0x10101010u,  //
          0, 0x0C0C0C0Cu, 0x0A0A0A0Au,  //
          0, 0, 0}},
        // Full bytes: 0x3F + 0x3F + 0x7F never carries into the next byte. Column 0 of each row
        // ends at 0 and is the next row's "up" (row 2 starts 0 + 0x3F + 0xFC / 2 = 0xBD); the
        // first and last rows are left alone.
        {"saturated",
         {F, F, F, F, F, F, F, F, F, F, F, F},
         {F, F, F,                      //
          0, 0xFCFCFCFCu, 0xFCFCFCFCu,  //
          0, 0xDCDCDCDCu, 0xECECECECu,  //
          F, F, F}},
    };
    for (const Case& c : cases) {
        Bitmap work(3, 4);
        std::copy(c.before.begin(), c.before.end(), work.pixels);
        CreditsPart::smear(&work);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(work.pixels[i], c.after[i]) << c.what << " at " << i % 3 << ", " << i / 3;
    }
}

TEST(CreditsLineGrid, RefusesSegmentsBeyondItsCapacity) {
    LineGrid grid;
    const LineSegment s(Vector(0, 0, 0), Vector(1, 0, 0), 0x00FFFFFFu);
    for (int i = 0; i < LineGrid::kCapacity; ++i) ASSERT_EQ(grid.addSegment(s), 0);
    EXPECT_EQ(grid.addSegment(s), -1);
    EXPECT_EQ(grid.segmentCount(), LineGrid::kCapacity);
}

// Segments that share ends are drawn from their shared points; the picture must be that of
// projecting every live segment on its own, also when a segment joins after a ripple at an
// end the ripple has lifted (its live end is then not the lifted one).
TEST(CreditsLineGrid, DrawsEveryLiveSegmentAsProjectedOnItsOwn) {
    const Vector a(-0.25, -0.25, 0.0), b(0.25, -0.25, 0.0), c(0.25, 0.25, 0.0), d(-0.25, 0.25, 0.0);
    for (const bool lateSegment : {false, true}) {
        LineGrid grid;
        for (const auto& [from, to] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}, {a, c}})
            grid.addSegment(LineSegment(from, to, 0u));
        grid.applyRipple(0.1f, -0.2f, 0.5f, 6.0f, 0.7f);
        if (lateSegment) grid.addSegment(LineSegment(b, d, 0u));

        Bitmap drawn(W, H), expected(W, H);
        std::fill_n(drawn.pixels, W * H, 0u);
        std::fill_n(expected.pixels, W * H, 0u);
        const Vector offset(3.0, -2.0, 1.5);
        grid.drawProjected(&drawn, offset, 0x00203040u);
        // No rotation or position: the grid's matrix leaves every point as it is.
        const double focal = 0.8 * W;
        auto sx = [&](const Vector& p) { return int32_t(offset.x + focal * p.x / (offset.z + p.z) + W / 2); };
        auto sy = [&](const Vector& p) { return int32_t(offset.y + focal * p.y / (offset.z + p.z) + H / 2); };
        for (int32_t i = 0; i < grid.segmentCount(); ++i) {
            const Vector p = grid.live(i).start(), q = grid.live(i).end();
            LineSegment::drawLineAdditive(sx(p), sy(p), sx(q), sy(q), 0x00203040u, &expected);
        }
        EXPECT_TRUE(std::equal(drawn.pixels, drawn.pixels + W * H, expected.pixels))
            << "late " << lateSegment;
        if (lateSegment) {
            EXPECT_EQ(grid.live(5).start().z, 0.0) << "joined unlifted";
        }
    }
}

class CreditsPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!parttest::enterDataTree(&why)) GTEST_SKIP() << why;
        part.reset(new CreditsPart());
        part->init(&frame);
        VOR_ImageFactory factory;
        for (const char* name : {"coding", "music", "design"}) {
            captions.emplace_back(new Bitmap(118, 44));
            factory.loadInto(captions.back().get(), (std::string("part4/") + name + ".pcx").c_str(), 118, 44,
                             false);
        }
        for (const char* name : {"dunholt", "porvex", "salmira", "ivena"}) {
            pictures.emplace_back(new Bitmap(512, 128));
            std::fill_n(pictures.back()->pixels, 512 * 128, 0u);
            factory.loadInto(pictures.back().get(), (std::string("part4/") + name + ".jpg").c_str(), 512, 64,
                             true);
        }
    }

    // Renders with T = t - start at the part's time T.
    void renderAtPartTime(float T) {
        part->start = 100.0f - T;
        part->render(&frame, 100.0f);
    }

    // The grid layer (the work buffer after the render) plus the band's tint.
    uint32_t underlay(int x, int y, uint32_t tint) const {
        const uint32_t grid = part->work()->pixels[y * W + x];
        return (y >= H / 4 && y < 3 * H / 4) ? pixelops::addSaturateReference(grid, tint) : grid;
    }

    Bitmap frame{W, H};
    std::unique_ptr<CreditsPart> part;
    std::vector<std::unique_ptr<Bitmap>> captions;  // coding, music, design
    std::vector<std::unique_ptr<Bitmap>> pictures;  // dunholt, porvex, salmira, ivena
};

TEST_F(CreditsPartTest, InitBuildsTheGridTheRampAndUnfiredActions) {
    LineGrid& grid = *part->grid();
    ASSERT_EQ(grid.segmentCount(), 2046);
    // The first pair: one step down and one step left from the corner (-0.5, -0.5).
    EXPECT_EQ(grid.rest(0).end().y, -0.53125);
    EXPECT_EQ(grid.rest(1).end().x, -0.53125);
    // The last pair starts at x = 0.4375: the columns at 0.46875 and 0.5 are not built.
    EXPECT_EQ(grid.rest(2045).start().y, 0.4375);
    EXPECT_EQ(grid.rest(2045).start().x, 0.5);
    EXPECT_EQ(grid.rest(0).colour(), 0x00FFFFFFu);

    // Dark, bright in the middle, dark again: 0, 2, ..., 254, 254, 252, ..., 2.
    const struct {
        int entry;
        uint32_t grey;
    } ramp[] = {{0, 0x000000},   {1, 0x020202},   {127, 0xFEFEFE},
                {128, 0xFEFEFE}, {129, 0xFCFCFC}, {254, 0x020202}};
    for (const auto& r : ramp) EXPECT_EQ(part->ramp()->pixels[r.entry], r.grey) << "entry " << r.entry;

    ActionTable* actions = part->actions;
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->findAction("flyaway"), 2);
    EXPECT_EQ(actions->findAction("CAMERA1"), 0);
    for (int order = 0; order < ActionTable::kOrders; ++order) {
        for (int row = 0; row < ActionTable::kRows; ++row) ASSERT_EQ(actions->lookup(order, row), -1);
    }
}

TEST_F(CreditsPartTest, InitLoadsCaptionsAndPortraitsInOrderAndTheDestructorTracesItsRelease) {
    Bitmap other(W, H);
    CreditsPart* doomed = nullptr;
    const std::string loading = parttest::standardOutputOf([&] {
        doomed = new CreditsPart();
        doomed->init(&other);
    });
    EXPECT_TRUE(
        parttest::linesInOrder(loading, {
                                            "trying to load part4/design.pcx with loader number 0. \n",
                                            "trying to load part4/coding.pcx with loader number 0. \n",
                                            "trying to load part4/music.pcx with loader number 0. \n",
                                            "trying to load part4/dunholt.jpg with loader number 1. \n",
                                            "trying to load part4/salmira.jpg with loader number 1. \n",
                                            "trying to load part4/porvex.jpg with loader number 1. \n",
                                            "trying to load part4/ivena.jpg with loader number 1. \n",
                                        }));
    const std::string release = parttest::standardOutputOf([&] { delete doomed; });
    EXPECT_EQ(release.rfind("deallocated internal Bitmap buffer \ndeallocated Part4 \n", 0), 0u)
        << "the work buffer, then the part's own line, in:\n"
        << release;
}

TEST_F(CreditsPartTest, FirstFrameLiftsTheRestPointsAndDrawsInTheDimLineColour) {
    renderAtPartTime(0.0f);
    // T = 0: centre offset (0.2, 0), phase 0; the rest point (-0.5, -0.5) is 0.583095 from
    // (-0.2, 0), so z = 0.5 sin(6 * 0.583095) = -0.1747224.
    const LineSegment& first = part->grid()->live(0);
    EXPECT_EQ(first.start().x, -0.5);
    EXPECT_EQ(first.start().y, -0.5);
    EXPECT_NEAR(first.start().z, -0.1747224, 1e-6);
    EXPECT_EQ(part->grid()->rest(0).start().z, 0.0) << "the rest copy never changes";

    // The first frame smears an empty buffer, so the work buffer holds the lines alone: every
    // pixel is k times the dim line colour 0x151317 (saturating), never the segments' white.
    int lines = 0;
    for (int i = 0; i < W * H; ++i) {
        const uint32_t p = part->work()->pixels[i];
        const uint32_t red = p >> 16 & 0xFF;
        if (p == 0 || red == 255) continue;
        const uint32_t k = red / 0x15;
        ASSERT_EQ(p, (red << 16) | (std::min(255u, 0x13 * k) << 8) | std::min(255u, 0x17 * k))
            << "pixel " << i;
        ASSERT_EQ(red % 0x15, 0u) << "pixel " << i;
        lines += 1;
    }
    EXPECT_GT(lines, 5000);
}

TEST_F(CreditsPartTest, GridRecedesFasterOnEveryFrameFromThirtyFive) {
    renderAtPartTime(34.0f);
    EXPECT_EQ(part->grid()->position.z, 0.0);
    // From T = 35 the grid moves away by 2 (T - 35) on every frame.
    renderAtPartTime(36.0f);
    EXPECT_DOUBLE_EQ(part->grid()->position.z, 2.0);
    renderAtPartTime(37.0f);
    EXPECT_DOUBLE_EQ(part->grid()->position.z, 6.0);
    renderAtPartTime(37.0f);
    EXPECT_DOUBLE_EQ(part->grid()->position.z, 10.0);
}

TEST_F(CreditsPartTest, BandTintFadesFromThirtyFiveAndOnlyGridAndBandRemainAfterThirtySix) {
    const struct {
        float T;
        uint32_t tint;
    } cases[] = {
        {20.0f, 0x001F0A2Fu}, {35.0f, 0x001E092Eu},  // m = 255
        {37.0f, 0x0012051Cu},                        // m = 153
        {40.0f, 0x00000000u}, {44.0f, 0x00000000u},  // past the fade the tint stays black
    };
    for (const auto& c : cases) {
        renderAtPartTime(c.T);
        // Rows 0..79 hold neither portrait nor caption; from T = 36 no row does.
        const int rows = c.T >= 36.0f ? H : kPictureTop;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(frame.pixels[y * W + x], underlay(x, y, c.tint))
                    << "T = " << c.T << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(CreditsPartTest, CaptionsRunThroughTheRampAndPortraitsPulse) {
    const uint32_t band = 0x001F0A2Fu;
    struct Case {
        float T;
        int caption;  // index into captions
        std::function<uint32_t(int row)> grey;
        int picture;  // index into pictures, or -1
        uint32_t brightness;
    };
    const Case cases[] = {
        // Coding at T = 0: a = -500, every row clamps to entry 254, grey 2.
        {0.0f, 0, [](int) { return 2u; }, -1, 0},
        // T = 10: a = 0, row i uses entry i (grey 2i); porvex at trunc(128 + 127 / 2) = 191.
        {10.0f, 0, [](int i) { return uint32_t(2 * i); }, 1, 191},
        // Dunholt: 1 at T = 6, 255 at 7.5, 1 again just before 9. Music and design captions
        // with salmira and ivena over six seconds.
        {6.0f, 0, nullptr, 0, 1},
        {7.5f, 0, nullptr, 0, 255},
        {8.999f, 0, nullptr, 0, 1},
        {22.0f, 1, [](int i) { return uint32_t(2 * i); }, 2, 191},
        {33.0f, 2, nullptr, 3, 255},
    };
    for (const Case& c : cases) {
        renderAtPartTime(c.T);
        const Bitmap& caption = *captions[c.caption];
        // Without a grey function only the rows above the caption are checked.
        const int lastRow = c.grey ? kCaptionTop + 44 : kCaptionTop;
        int litPicture = 0;
        for (int y = kPictureTop; y < lastRow; ++y) {
            for (int x = 0; x < W; ++x) {
                uint32_t expected = underlay(x, y, band);
                if (c.picture >= 0 && y < kPictureTop + 128) {
                    const uint32_t add = scaleRgb(pictures[c.picture]->pixels[(y - kPictureTop) * 512 + x],
                                                  c.brightness);
                    litPicture += add != 0;
                    expected = pixelops::addSaturateReference(expected, add);
                }
                if (y >= kCaptionTop && x >= kCaptionLeft && x < kCaptionLeft + 118) {
                    const int i = y - kCaptionTop;
                    expected = pixelops::addSaturateReference(
                        expected, scaleRgb(caption.pixels[i * 118 + x - kCaptionLeft], c.grey(i)));
                }
                ASSERT_EQ(frame.pixels[y * W + x], expected) << "T = " << c.T << " at " << x << ", " << y;
            }
        }
        if (c.brightness > 1) {
            EXPECT_GT(litPicture, 1000) << "T = " << c.T << ": the portrait shows";
        }
    }
}

}  // namespace
