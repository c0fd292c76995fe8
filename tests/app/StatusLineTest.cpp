/*
 * Draws an overlong status text into one band of a 512 x 384 bitmap at a time, then checks every
 * pixel against that band.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/StatusLine.h"
#include "core/Bitmap.h"

namespace {

// The background differs from both 0 and the ink, so a pixel the drawing leaves alone can be told
// from one it writes.
constexpr uint32_t kShow = 0x12345678, kInk = 0x00A0A0A0;

// The status goes in the band under the show's frame and nowhere else, cut off at the edges.
TEST(StatusLine, WritesOnlyItsBandAndCutsWhatDoesNotFit) {
    // The last three bands cross or miss an edge: 380 leaves rows 380 to 383, -3 with height 5
    // leaves rows 0 and 1, and 384 leaves none.
    const struct { int top, height; } bands[] = {{320, 64}, {380, 64}, {-3, 5}, {384, 10}};
    for (const auto& b : bands) {
        Bitmap display(512, 384);
        std::fill_n(display.pixels, 512 * 384, kShow);
        std::string text = "0:12.34  part 3/7  order 14 row 32  60 fps  " + std::string(200, 'W');
        statusline::draw(display, b.top, b.height, 8, text.c_str(), kInk);
        int inked = 0;
        for (int y = 0; y < 384; ++y) {
            bool inBand = y >= b.top && y < b.top + b.height;
            for (int x = 0; x < 512; ++x) {
                uint32_t p = display.pixels[y * 512 + x];
                if (!inBand) {
                    ASSERT_EQ(p, kShow) << "outside the band at " << x << ", " << y;
                } else {
                    ASSERT_TRUE(p == 0 || p == kInk) << x << ", " << y;
                    inked += p == kInk;
                }
            }
        }
        if (b.top == 320) {
            EXPECT_GT(inked, 200) << "the text is not there";
        }
    }
}

}  // namespace
