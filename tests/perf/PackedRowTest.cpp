// The packed row operations that the fast paths call, against their per-byte references, bit
// for bit, on every path this CPU can run (SSE2 always, AVX2 where the CPU has it).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "runtime/Rotozoomer.h"

namespace {

using pixelops::RowPath;

std::vector<uint32_t> randomWords(std::mt19937& rng, size_t count) {
    std::vector<uint32_t> words(count);
    for (auto& w : words) w = rng();
    return words;
}

// Runs body once on each path the CPU has, with that path selected, and puts the widest back.
template <class Body>
void onEveryPath(Body body) {
    const RowPath before = pixelops::activeRowPath();
    for (RowPath path : {RowPath::Sse2, RowPath::Avx2}) {
        if (!pixelops::rowPathAvailable(path)) {
            std::printf("this CPU has no %s: that path is not checked\n", pixelops::rowPathName(path));
            continue;
        }
        ASSERT_TRUE(pixelops::useRowPath(path));
        SCOPED_TRACE(pixelops::rowPathName(path));
        body();
    }
    pixelops::useRowPath(before);
}

// Lengths that leave every tail size of 4-, 8- and 16-word blocks.
const size_t kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 1021};

TEST(PackedRows, SelectingAPathTheCpuLacksChangesNothing) {
    EXPECT_TRUE(pixelops::rowPathAvailable(RowPath::Sse2));
    const RowPath widest = pixelops::activeRowPath();
    EXPECT_EQ(widest, pixelops::rowPathAvailable(RowPath::Avx2) ? RowPath::Avx2 : RowPath::Sse2);
    if (!pixelops::rowPathAvailable(RowPath::Avx2)) {
        EXPECT_FALSE(pixelops::useRowPath(RowPath::Avx2));
        EXPECT_EQ(pixelops::activeRowPath(), RowPath::Sse2);
    }
}

// Every byte pair (a, b) under every factor: four pairs to a word, 16384 words cover all 65536.
TEST(PackedRows, CrossFadeMatchesTheReferenceForEveryBytePairAndFactor) {
    std::vector<uint32_t> a(16384), b(16384);
    for (uint32_t i = 0; i < 16384; ++i) {
        uint32_t wa = 0, wb = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t pair = i * 4 + k;
            wa |= (pair >> 8) << (8 * k);
            wb |= (pair & 0xFF) << (8 * k);
        }
        a[i] = wa;
        b[i] = wb;
    }
    onEveryPath([&] {
        std::vector<uint32_t> ref(a.size()), fast(a.size());
        for (int f = 0; f <= 255; ++f) {
            pixelops::crossFadeRowReference(ref.data(), a.data(), b.data(), a.size(), f);
            pixelops::crossFadeRow(fast.data(), a.data(), b.data(), a.size(), f);
            ASSERT_EQ(ref, fast) << "f " << f;
        }
        // In place, as the transitions call it (out is a), with every tail length.
        std::mt19937 rng(5);
        for (size_t n : kLengths) {
            std::vector<uint32_t> x = randomWords(rng, n), y = randomWords(rng, n);
            std::vector<uint32_t> ref(n);
            pixelops::crossFadeRowReference(ref.data(), x.data(), y.data(), n, 77);
            pixelops::crossFadeRow(x.data(), x.data(), y.data(), n, 77);
            ASSERT_EQ(x, ref) << "length " << n;
        }
    });
}

TEST(PackedRows, SaturatingAddMatchesTheReference) {
    std::mt19937 rng(12345);
    onEveryPath([&] {
        for (size_t n : kLengths) {
            std::vector<uint32_t> d = randomWords(rng, n), s = randomWords(rng, n);
            if (n > 1) d[0] = s[0] = 0xFFFFFFFF, d[1] = 0x01FF8000, s[1] = 0xFF01807F;
            std::vector<uint32_t> ref = d;
            pixelops::addSaturateRowReference(ref.data(), s.data(), n);
            pixelops::addSaturateRow(d.data(), s.data(), n);
            ASSERT_EQ(d, ref) << "length " << n;
        }
    });
}

// A sprite row: a 64- or 256-texel image row stretched or shrunk onto a target row, started
// part way in as a sprite clipped at the left edge is, both through the 16.16 step and through
// a column table. Lengths leave every tail size.
TEST(PackedRows, SteppedAndIndexedAddMatchTheReference) {
    std::mt19937 rng(2026);
    struct Case {
        int imageWidth;
        int drawnWidth;  // the sprite's width on screen; du = imageWidth / drawnWidth in 16.16
        int skipped;     // columns cut off at the left edge
    };
    const Case cases[] = {{64, 2, 0},  {64, 5, 0},    {64, 9, 0},      {64, 17, 0},
                          {64, 51, 0}, {64, 51, 13},  {64, 64, 0},     {64, 203, 7},
                          {256, 3, 1}, {256, 255, 0}, {256, 511, 100}, {256, 1000, 998}};
    onEveryPath([&] {
        for (const Case& c : cases) {
            std::vector<uint32_t> image = randomWords(rng, size_t(c.imageWidth));
            image[0] = 0xFFFFFFFF;  // saturates wherever it lands
            const int64_t du = (int64_t(c.imageWidth) << 16) / c.drawnWidth;
            const int64_t u = du * c.skipped;
            const size_t count = size_t(c.drawnWidth - c.skipped);
            std::vector<int32_t> columns(count);
            for (size_t i = 0; i < count; ++i) columns[i] = int32_t((u + int64_t(i) * du) >> 16);
            const std::vector<uint32_t> before = randomWords(rng, count);
            std::vector<uint32_t> reference = before, stepped = before, indexed = before;
            pixelops::addSaturateSteppedRowReference(reference.data(), image.data(), count, u, du);
            pixelops::addSaturateSteppedRow(stepped.data(), image.data(), count, u, du);
            pixelops::addSaturateIndexedRow(indexed.data(), image.data(), columns.data(), count);
            ASSERT_EQ(stepped, reference)
                << c.imageWidth << " texels drawn " << c.drawnWidth << " wide from column " << c.skipped;
            ASSERT_EQ(indexed, reference) << c.imageWidth << " texels drawn " << c.drawnWidth;
            ASSERT_NE(reference, before);  // the case did add something
        }
    });
}

// A whole sprite through one call: rows of a 64 x 64 image scaled onto a target with its own
// stride, rows skipped at the top as a sprite clipped there is.
TEST(PackedRows, IndexedBlockMatchesTheReference) {
    std::mt19937 rng(31);
    const std::vector<uint32_t> image = randomWords(rng, 64 * 64);
    onEveryPath([&] {
        for (int drawn : {2, 9, 23, 130}) {
            const int64_t step = (int64_t(64) << 16) / drawn;
            for (int skipped : {0, 1, drawn / 2}) {
                const size_t rows = size_t(drawn - skipped), count = size_t(drawn);
                std::vector<int32_t> columns(count);
                for (size_t i = 0; i < count; ++i) columns[i] = int32_t((int64_t(i) * step) >> 16);
                const size_t stride = count + 5;
                const std::vector<uint32_t> before = randomWords(rng, rows * stride);
                std::vector<uint32_t> ref = before, fast = before;
                pixelops::addSaturateIndexedBlockReference(ref.data(), stride, image.data(), 64,
                                                           step * skipped, step, rows, columns.data(), count);
                pixelops::addSaturateIndexedBlock(fast.data(), stride, image.data(), 64, step * skipped, step,
                                                  rows, columns.data(), count);
                ASSERT_EQ(fast, ref) << drawn << " wide, " << skipped << " rows skipped";
            }
        }
    });
}

// Sprites drawn larger than their image, or up to four times smaller, read each eight target
// columns through one, two or four windows of image words: the cases cover each, every tail of
// eight columns (whose group overlaps the one before), windows held back at the end of the row,
// sprites wider than one 512-column plan (and one that would leave a piece shorter than eight),
// steps just past twice and four times smaller, and tables that are not in order.
TEST(PackedRows, WindowedSpriteBlocksMatchTheReference) {
    std::mt19937 rng(404);
    struct Case {
        int imageWidth;
        int drawnWidth;  // du = imageWidth / drawnWidth in 16.16
        int skipped;     // columns cut off at the left
        int count;       // columns drawn (at most drawnWidth - skipped)
    };
    const Case cases[] = {{64, 64, 0, 64},      {64, 65, 0, 65},      {64, 100, 0, 100},   {64, 300, 37, 263},
                          {64, 200, 190, 9},    {64, 512, 0, 8},      {256, 256, 0, 256},  {256, 300, 5, 290},
                          {256, 511, 100, 411}, {256, 2000, 0, 1300}, {256, 1200, 0, 515}, {64, 33, 0, 33},
                          {64, 40, 3, 37},      {256, 129, 0, 129},   {256, 200, 11, 189}, {256, 128, 0, 128},
                          {256, 127, 0, 127},   {64, 31, 0, 31},      {256, 90, 2, 88},    {64, 20, 0, 20},
                          {64, 17, 1, 16},      {64, 16, 0, 16},      {64, 15, 0, 15},     {256, 64, 0, 64},
                          {256, 63, 0, 63},     {64, 9, 0, 9},        {64, 24, 7, 17}};
    onEveryPath([&] {
        for (const Case& c : cases) {
            const size_t rows = 5, count = size_t(c.count);
            const std::vector<uint32_t> image = randomWords(rng, size_t(c.imageWidth) * 16);
            const int64_t du = (int64_t(c.imageWidth) << 16) / c.drawnWidth;
            std::vector<int32_t> columns(count);
            for (size_t i = 0; i < count; ++i) columns[i] = int32_t((du * (c.skipped + int64_t(i))) >> 16);
            const size_t stride = count + 3;
            const std::vector<uint32_t> before = randomWords(rng, rows * stride);
            std::vector<uint32_t> ref = before, fast = before;
            const int64_t dv = 3 << 16;  // rows 0, 3, 6, 9, 12 of the image
            pixelops::addSaturateIndexedBlockReference(ref.data(), stride, image.data(), size_t(c.imageWidth),
                                                       0, dv, rows, columns.data(), count);
            pixelops::addSaturateIndexedBlock(fast.data(), stride, image.data(), size_t(c.imageWidth), 0, dv,
                                              rows, columns.data(), count);
            ASSERT_EQ(fast, ref) << c.imageWidth << " texels drawn " << c.drawnWidth << " wide, " << c.count
                                 << " columns from " << c.skipped;
        }
        // Columns out of order (each group within 8, 16 and 32 words, and one just wider).
        for (int spread : {8, 16, 32, 33}) {
            std::vector<int32_t> columns(43);
            for (size_t i = 0; i < columns.size(); ++i)
                columns[i] = int32_t(i / 8 * 6 + (i * 5) % size_t(spread));
            const std::vector<uint32_t> image = randomWords(rng, 64 * 2);
            const std::vector<uint32_t> before = randomWords(rng, 2 * 43);
            std::vector<uint32_t> ref = before, fast = before;
            pixelops::addSaturateIndexedBlockReference(ref.data(), 43, image.data(), 64, 0, 1 << 16, 2,
                                                       columns.data(), 43);
            pixelops::addSaturateIndexedBlock(fast.data(), 43, image.data(), 64, 0, 1 << 16, 2,
                                              columns.data(), 43);
            ASSERT_EQ(fast, ref) << "spread " << spread;
        }
    });
}

// The fading sum on words as the smear (half) and the blur (quarter) build them: each byte of
// an add word at most 255 - (255 >> shift), here right at that bound and at random below it,
// from several carries in, with every tail length.
TEST(PackedRows, DecayRowMatchesTheReference) {
    std::mt19937 rng(8);
    onEveryPath([&] {
        for (int shift : {1, 2}) {
            const uint32_t top = 255u - (255u >> shift);
            for (size_t n : kLengths) {
                std::vector<uint32_t> add(n);
                for (auto& w : add) {
                    w = 0;
                    for (int k = 0; k < 4; ++k) w |= (rng() % (top + 1)) << (8 * k);
                }
                if (n > 2) add[1] = top * 0x01010101u, add[2] = 0;
                for (uint32_t carry : {0u, 0xFFFFFFFFu, 0x80FF0001u}) {
                    std::vector<uint32_t> ref(n, 1), fast(n, 2);
                    const uint32_t refCarry = pixelops::decayRowReference(ref.data(), add.data(), n, carry,
                                                                          shift);
                    const uint32_t fastCarry = pixelops::decayRow(fast.data(), add.data(), n, carry, shift);
                    ASSERT_EQ(fast, ref) << "shift " << shift << " length " << n << " carry " << carry;
                    ASSERT_EQ(fastCarry, refCarry);
                    if (n == 0) {
                        ASSERT_EQ(fastCarry, carry);
                    }
                }
            }
        }
    });
}

// The rotozoomer's rows walk a wrapping tile; the walks here cross both wrap edges, step
// backwards, and run past 2^32, where only bits 16..23 of each coordinate may count.
TEST(PackedRows, TileRowsMatchTheReference) {
    std::mt19937 rng(99);
    const std::vector<uint32_t> tile = randomWords(rng, 256 * 256);
    struct Walk {
        uint32_t u, v, du, dv;
    };
    const Walk walks[] = {{0, 0, 0x10000, 0},
                          {0x00FF8000, 0x00FF0000, 0x4000, 0x18000},
                          {0xFFFF0000, 0x12345678, 0xFFFE1234, 0x00023456},  // du negative
                          {0x80000000, 0x7FFFFFFF, 0x7FFFFFFF, 0x80000001}};
    onEveryPath([&] {
        for (const Walk& w : walks) {
            for (size_t n : kLengths) {
                std::vector<uint32_t> ref(n), fast(n);
                pixelops::tileRowReference(ref.data(), tile.data(), n, w.u, w.v, w.du, w.dv);
                pixelops::tileRow(fast.data(), tile.data(), n, w.u, w.v, w.du, w.dv);
                ASSERT_EQ(fast, ref) << "length " << n << " du " << w.du;
                std::vector<uint32_t> added = randomWords(rng, n), addedRef = added;
                pixelops::addTileRowReference(addedRef.data(), tile.data(), n, w.u, w.v, w.du, w.dv);
                pixelops::addTileRow(added.data(), tile.data(), n, w.u, w.v, w.du, w.dv);
                ASSERT_EQ(added, addedRef) << "length " << n << " du " << w.du;
            }
        }
    });
}

// The rotozoomer's additive mode is its opaque fill (the texels alone) added per byte onto the
// old target, on every path. Widths leave every tail.
TEST(PackedRows, RotozoomerAddsWhatItsOpaqueFillDraws) {
    std::mt19937 rng(77);
    RotozoomerParameters noFile{""};
    Rotozoomer roto(&noFile);
    for (int i = 0; i < 256 * 256; ++i) roto.texture.pixels[i] = rng();
    roto.texture.pixels[0] = 0xFFFFFFFF;
    struct View {
        int width, height;
        float radius, angle;
    };
    onEveryPath([&] {
        for (const View view : {View{512, 256, 100.0f, 0.0f}, View{37, 9, 300.0f, 2.5f},
                                View{3, 2, 5.0f, -1.0f}, View{130, 41, 1000.0f, 0.7f}}) {
            float radius = view.radius, angle = view.angle;
            roto.setParameter("radius", &radius);
            roto.setParameter("angle", &angle);
            Bitmap texels(view.width, view.height), added(view.width, view.height);
            const size_t n = size_t(view.width) * size_t(view.height);
            for (size_t i = 0; i < n; ++i) added.pixels[i] = rng();
            std::vector<uint32_t> expected(added.pixels, added.pixels + n);
            roto.render(&texels, 0.0f, 0);
            roto.render(&added, 0.0f, 1);
            for (size_t i = 0; i < n; ++i)
                expected[i] = pixelops::addSaturateReference(expected[i], texels.pixels[i]);
            ASSERT_EQ(std::vector<uint32_t>(added.pixels, added.pixels + n), expected)
                << view.width << " x " << view.height;
        }
    });
}

}  // namespace
