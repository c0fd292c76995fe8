#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FrameFigures.h"

TEST(FrameMeter, LitMeansStudioLumaAboveThirtyTwo) {
    struct Case {
        uint32_t pixel;
        bool lit;
    };
    const Case cases[] = {
        {0x000000, false}, {0x131313, false},  // luma 32: the threshold itself is not lit
        {0x141414, true},                      // luma 33
        {0x0000FF, true},                      // full blue alone is just lit (luma 41)
        {0x000090, false},                     // a mid blue a viewer sees as black
        {0xFFFFFF, true},
    };
    for (const Case& c : cases) {
        FrameMeter meter;
        const FrameFigures f = meter.measure(&c.pixel, 1, 1, 1, false);
        EXPECT_EQ(f.litShare, c.lit ? 1.0 : 0.0) << std::hex << c.pixel;
    }
    EXPECT_EQ(FrameMeter::luma(0x000000), 16);
    EXPECT_EQ(FrameMeter::luma(0xFFFFFF), 235);
}

TEST(FrameMeter, SharesCountOnlyTheMeasuredRowsAndSaturationAmongLitPixels) {
    // Two rows of four, three words apart in memory: the padding word would count if the
    // stride were ignored.
    const uint32_t W = 0xFFFFFF;
    const std::vector<uint32_t> frame = {0xFF2020, 0x404040, 0, 0, W, W, 0, 0, 0, 0, W};
    FrameMeter meter;
    const FrameFigures f = meter.measure(frame.data(), 4, 2, 6, false);
    EXPECT_DOUBLE_EQ(f.litShare, 2.0 / 8.0);
    EXPECT_DOUBLE_EQ(f.saturatedShare, 0.5);  // red at 255 of the two lit pixels
    // Full-range luma: of the eight measured pixels only 0xFF2020 (99) and 0x404040 (64) are
    // not black; the white padding words stay out.
    EXPECT_DOUBLE_EQ(f.meanLuma, (99.0 + 64.0) / 8.0);
    EXPECT_EQ(FrameMeter::fullLuma(0x000000), 0);
    EXPECT_EQ(FrameMeter::fullLuma(0xFFFFFF), 255);
    EXPECT_EQ(FrameMeter::fullLuma(0x0000FF), 29);
    FrameMeter darkMeter;
    const std::vector<uint32_t> dark(8, 0);
    EXPECT_EQ(darkMeter.measure(dark.data(), 4, 2, 4, false).saturatedShare, 0.0);
}

TEST(FrameMeter, StillWhenAlmostNoPixelMovedSinceTheFrameBefore) {
    const int w = 100, h = 10;  // 1000 pixels: 2 may move and the frame is still
    std::vector<uint32_t> a(w * h, 0x808080), b = a;
    FrameMeter meter;
    EXPECT_FALSE(meter.measure(a.data(), w, h, w, true).still) << "no frame before the first";
    EXPECT_TRUE(meter.measure(a.data(), w, h, w, true).still);
    for (uint32_t& p : b) p = 0x848484;  // every pixel by 3 luma levels: below the move
    EXPECT_TRUE(meter.measure(b.data(), w, h, w, true).still);
    b[0] = b[1] = 0;
    EXPECT_TRUE(meter.measure(b.data(), w, h, w, true).still) << "two moved pixels of 1000";
    b[2] = b[3] = b[4] = 0xFFFFFF;
    EXPECT_FALSE(meter.measure(b.data(), w, h, w, true).still);
    EXPECT_FALSE(meter.measure(b.data(), w, h, w, false).still) << "a new run starts moving";
}
