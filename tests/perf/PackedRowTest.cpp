// The SSE2 row operations that the fast paths call, against their per-byte references, bit for
// bit on random words.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/Bitmap.h"
#include "core/PixelOps.h"
#include "runtime/Rotozoomer.h"

namespace {

std::vector<uint32_t> randomWords(std::mt19937& rng, size_t count) {
    std::vector<uint32_t> words(count);
    for (auto& w : words) w = rng();
    return words;
}

// A sprite row: a 64- or 256-texel image row stretched or shrunk onto a target row, started
// part way in as a sprite clipped at the left edge is. Lengths leave every tail size.
TEST(PackedRows, SteppedAddMatchesTheReference) {
    std::mt19937 rng(2026);
    struct Case {
        int imageWidth;
        int drawnWidth;  // the sprite's width on screen; du = imageWidth / drawnWidth in 16.16
        int skipped;     // columns cut off at the left edge
    };
    const Case cases[] = {{64, 2, 0},   {64, 5, 0},    {64, 51, 0},  {64, 51, 13}, {64, 64, 0},
                          {64, 203, 7}, {256, 3, 1},   {256, 255, 0}, {256, 511, 100},
                          {256, 1000, 998}};
    for (const Case& c : cases) {
        std::vector<uint32_t> image = randomWords(rng, size_t(c.imageWidth));
        image[0] = 0xFFFFFFFF;  // saturates wherever it lands
        const int64_t du = (int64_t(c.imageWidth) << 16) / c.drawnWidth;
        const int64_t u = du * c.skipped;
        const size_t count = size_t(c.drawnWidth - c.skipped);
        const std::vector<uint32_t> before = randomWords(rng, count);
        std::vector<uint32_t> reference = before, packed = before;
        pixelops::addSaturateSteppedRowReference(reference.data(), image.data(), count, u, du);
        pixelops::addSaturateSteppedRow(packed.data(), image.data(), count, u, du);
        ASSERT_EQ(packed, reference) << c.imageWidth << " texels drawn " << c.drawnWidth
                                     << " wide from column " << c.skipped;
        ASSERT_NE(reference, before);  // the case did add something
    }
}

// The rotozoomer's additive mode gathers four texels per packed add; its plain form is the
// opaque fill (the texels alone) added per byte onto the old target. Widths leave every tail.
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
        for (size_t i = 0; i < n; ++i) expected[i] = pixelops::addSaturateReference(expected[i], texels.pixels[i]);
        ASSERT_EQ(std::vector<uint32_t>(added.pixels, added.pixels + n), expected)
            << view.width << " x " << view.height;
    }
}

}  // namespace
