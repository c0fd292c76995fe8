#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/PixelOps.h"

namespace {

void fill(Bitmap& b, uint32_t value) {
    for (int i = 0; i < b.width * b.height; ++i) b.pixels[i] = value;
}

TEST(Bitmap, CrossFadeBlendsEachByteAndClampsTheFactor) {
    Bitmap a(3, 2), b(3, 2), out(3, 2);
    fill(a, 0x80FF4000);
    fill(b, 0x00000000);
    out.crossFade(a, b, 128);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.pixels[i], 0x407F2000u);

    // Factors outside 0..255 behave as the nearest end; neither end reproduces a source.
    fill(a, 0xFFFFFFFF);
    fill(b, 0x10203040);
    Bitmap lo(3, 2), hi(3, 2);
    struct Case {
        int f;
        Bitmap* expected;
    };
    lo.crossFade(a, b, 0);
    hi.crossFade(a, b, 255);
    EXPECT_EQ(lo.pixels[0], 0x0F1F2F3Fu);  // b * 255 >> 8
    EXPECT_EQ(hi.pixels[0], 0xFEFEFEFEu);  // a * 255 >> 8
    for (Case c : {Case{-5, &lo}, Case{-100000, &lo}, Case{300, &hi}, Case{1 << 30, &hi}}) {
        out.crossFade(a, b, c.f);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(out.pixels[i], c.expected->pixels[i]) << c.f;
    }
}

TEST(Bitmap, CrossFadeAddressesSourcesWithTheDestinationSize) {
    // Sources taller than the destination: only the first width * height words are read.
    Bitmap a(2, 4), b(2, 4), out(2, 1);
    fill(a, 0xFFFFFFFF);
    fill(b, 0xFFFFFFFF);
    a.pixels[2] = 0;  // row 1: outside the destination
    out.crossFade(a, b, 100);
    EXPECT_EQ(out.pixels[0], 0xFEFEFEFEu);
    EXPECT_EQ(out.pixels[1], 0xFEFEFEFEu);

    // A source shorter than the destination is never read past its end.
    Bitmap shortSource(2, 1), tall(2, 3);
    fill(shortSource, 0xFFFFFFFF);
    fill(tall, 0x11111111);
    tall.crossFade(shortSource, a, 255);
    EXPECT_EQ(tall.pixels[0], 0xFEFEFEFEu);
    EXPECT_EQ(tall.pixels[1], 0xFEFEFEFEu);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(tall.pixels[i], 0x11111111u);
}

TEST(Bitmap, BlitAdditiveSaturatesEveryByteIncludingTheTop) {
    Bitmap sprite(1, 1), dst(1, 1);
    sprite.pixels[0] = 0x20201001;
    dst.pixels[0] = 0xF0E0F0FF;
    sprite.blitAdditive(dst, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0xFFFFFFFFu);
    sprite.pixels[0] = 0x01020304;
    dst.pixels[0] = 0x10101010;
    sprite.blitAdditive(dst, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0x11121314u);
}

// A 4 x 3 sprite whose pixel (c, r) is r * 16 + c + 1, drawn onto a zeroed destination: each
// destination pixel then names the sprite pixel that landed there (0 where none did).
struct BlitCase {
    int x, y;
    std::vector<uint32_t> expected;  // 6 x 3 destination, row by row
};

// The test's name: where the sprite goes, "x_m3_y0" for (-3, 0).
std::string blitName(const ::testing::TestParamInfo<BlitCase>& info) {
    auto number = [](long v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
    return "x_" + number(info.param.x) + "_y_" + number(info.param.y);
}

class BlitClipping : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitClipping, DrawsOnlyThePartInsideTheDestination) {
    const BlitCase& c = GetParam();
    Bitmap sprite(4, 3), dst(6, 3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col) sprite.pixels[r * 4 + col] = r * 16 + col + 1;
    fill(dst, 0);
    sprite.blitAdditive(dst, c.x, c.y);
    EXPECT_EQ(std::vector<uint32_t>(dst.pixels, dst.pixels + 18), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmap, BlitClipping,
    ::testing::Values(
        // Inside: every sprite pixel lands.
        BlitCase{1, 0, {0, 1, 2, 3, 4, 0, /**/ 0, 17, 18, 19, 20, 0, /**/ 0, 33, 34, 35, 36, 0}},
        // x = -3 skips three columns and draws the rest from column 0.
        BlitCase{-3, 0, {4, 0, 0, 0, 0, 0, /**/ 20, 0, 0, 0, 0, 0, /**/ 36, 0, 0, 0, 0, 0}},
        // x = width - 2 draws only the first two columns.
        BlitCase{4, 0, {0, 0, 0, 0, 1, 2, /**/ 0, 0, 0, 0, 17, 18, /**/ 0, 0, 0, 0, 33, 34}},
        // Rows above and below the destination are clipped, not wrapped or written past it.
        BlitCase{0, -2, {33, 34, 35, 36, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0}},
        BlitCase{2, 2, {0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 0, 0, 1, 2, 3, 4}},
        // Entirely outside, including coordinates whose sum with the size would overflow.
        BlitCase{6, 0, std::vector<uint32_t>(18, 0)}, BlitCase{0, -3, std::vector<uint32_t>(18, 0)},
        BlitCase{2147483647, 2147483647, std::vector<uint32_t>(18, 0)},
        BlitCase{-2147483647 - 1, 0, std::vector<uint32_t>(18, 0)}),
    blitName);

TEST(Bitmap, PutPixelWritesOnlyInside) {
    Bitmap b(4, 3);
    fill(b, 7);
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {-1, 1}}) b.putPixel(x, y, 9);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.pixels[i], 7u);
    b.putPixel(3, 2, 9);
    EXPECT_EQ(b.pixels[11], 9u);
}

TEST(Bitmap, CopyToCopiesTheSmallerBlockFlat) {
    Bitmap big(512, 256), small(64, 64);
    for (int i = 0; i < 512 * 256; ++i) big.pixels[i] = uint32_t(i);
    std::vector<uint32_t> guard(4096 + 1, 0xDEADBEEF);
    small.setView(guard.data(), 64, 64);
    big.copyTo(small);  // 16384 bytes, rows ignored
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(guard[i], uint32_t(i));
    EXPECT_EQ(guard[4096], 0xDEADBEEFu);

    // Into a bigger block: only this block's words are copied.
    fill(big, 5);
    Bitmap one(2, 1);
    fill(one, 1);
    one.copyTo(big);
    EXPECT_EQ(big.pixels[1], 1u);
    EXPECT_EQ(big.pixels[2], 5u);

    std::vector<uint32_t> raw(3, 0);
    Bitmap row(2, 1);
    fill(row, 4);
    row.copyToRaw(raw.data());
    EXPECT_EQ(raw, (std::vector<uint32_t>{4, 4, 0}));
}

TEST(Bitmap, OnlyABitmapThatFreesItsPixelsPrintsItsLine) {
    uint32_t memory[2] = {1, 2};
    testing::internal::CaptureStdout();
    {
        Bitmap owned(8, 8);
        Bitmap view;
        view.setView(memory, 2, 1);
        EXPECT_FALSE(view.ownsPixels());
        Bitmap empty;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deallocated internal Bitmap buffer \n");
    EXPECT_EQ(memory[1], 2u);
}

TEST(Bitmap, ZeroAndNegativeSizesOwnNothingAndDrawNothing) {
    Bitmap zero(0, 5), negative(-4, 4), dst(2, 2);
    fill(dst, 3);
    EXPECT_EQ(zero.pixels, nullptr);
    EXPECT_EQ(negative.pixels, nullptr);
    negative.blitAdditive(dst, 0, 0);
    negative.copyTo(dst);
    negative.crossFade(dst, dst, 10);
    dst.copyTo(negative);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.pixels[i], 3u);
}

// The SSE2 rows against the per-byte reference on random words, with lengths that leave every
// tail size and a factor sweep that includes both ends.
TEST(PixelOps, PackedRowsMatchTheReferenceBitForBit) {
    std::mt19937 rng(12345);
    for (int count : {0, 1, 2, 3, 4, 5, 7, 64, 1021}) {
        std::vector<uint32_t> a(count), b(count);
        for (auto& w : a) w = rng();
        for (auto& w : b) w = rng();
        // Extreme bytes make saturation and the 65025 bound likely.
        if (count > 2) a[0] = 0xFFFFFFFF, b[0] = 0xFFFFFFFF, a[1] = 0, b[1] = 0xFF00FF00;

        for (int f : {0, 1, 127, 128, 200, 254, 255}) {
            std::vector<uint32_t> ref(count), fast(count);
            pixelops::crossFadeRowReference(ref.data(), a.data(), b.data(), count, f);
            pixelops::crossFadeRow(fast.data(), a.data(), b.data(), count, f);
            ASSERT_EQ(ref, fast) << "count " << count << " f " << f;
        }
        std::vector<uint32_t> ref = a, fast = a;
        pixelops::addSaturateRowReference(ref.data(), b.data(), count);
        pixelops::addSaturateRow(fast.data(), b.data(), count);
        ASSERT_EQ(ref, fast) << "count " << count;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(pixelops::addSaturate(a[i], b[i]), pixelops::addSaturateReference(a[i], b[i]));
    }
}

}  // namespace
