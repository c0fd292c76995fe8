// The tools' contact sheet and FreeType face, on their own: layout, halving, widening cells for
// their captions, and the failures a user can meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolFiles.h"
#include "common/ContactSheet.h"
#include "common/FontFace.h"
#include "core/FatalError.h"

using namespace toolfiles;

namespace {

TEST(ContactSheet, TilesWrapAtTheSheetWidthAndCellsWidenForTheirCaptions) {
    const std::string folder = makeTempFolder();
    const FontFace font(FontFace::kSans);
    ContactSheet::Style style;
    style.width = 100;
    style.gap = 4;
    style.captionHeight = 14;
    style.captionPixels = 10;
    style.widenForCaption = true;
    style.background = 0x101010;
    ContactSheet sheet(folder + "/sheet.png", font, style);
    const std::vector<uint32_t> red(20 * 10, 0xFF0000), green(30 * 20, 0x00FF00);
    sheet.add(red.data(), 20, 10, 20, "");                                       // x 4..24
    sheet.add(green.data(), 30, 20, 30, "");                                     // x 28..58
    sheet.add(red.data(), 20, 10, 20, "a caption much wider than its picture");  // the next row
    sheet.write();

    const Picture p = readPng(folder + "/sheet.png");
    ASSERT_EQ(p.width, 100);
    // Rows: 4 + (20 + 14 + 4) for the first, then 10 + 14 + 4 for the second.
    ASSERT_EQ(p.height, 4 + 38 + 28);
    EXPECT_EQ(p.row(4)[4], 0xFF0000u);
    EXPECT_EQ(p.row(4)[28], 0x00FF00u);
    EXPECT_EQ(p.row(4 + 38)[4], 0xFF0000u);
    EXPECT_EQ(p.row(4 + 38)[24], 0x101010u);  // beside the last tile: background
    // The long caption runs past its picture's right edge.
    int rightmostInk = 0;
    for (int y = 4 + 38 + 10; y < 4 + 38 + 24; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((p.row(y)[x] & 0xFF) > 0x80) rightmostInk = std::max(rightmostInk, x);
    EXPECT_GT(rightmostInk, 4 + 20 + 20);
    removeFolder(folder);
}

TEST(ContactSheet, HalvedFramesAverageEachBlockAndAGridFollowsTheColumns) {
    const std::string folder = makeTempFolder();
    const FontFace font(FontFace::kSans);
    ContactSheet sheet(folder + "/grid.png", font, ContactSheet::Style{});
    sheet.reserve(2, 2, 1);
    // A 4 x 2 frame: the left block averages to 0x020202 (rounded), the right one is white.
    const uint32_t frame[8] = {0x000000, 0x030303, 0xFFFFFF, 0xFFFFFF,
                               0x010101, 0x040404, 0xFFFFFF, 0xFFFFFF};
    sheet.addHalved(frame, 4, "first");
    sheet.addHalved(frame, 4, "second");
    sheet.write();
    const Picture p = readPng(folder + "/grid.png");
    // Two of four columns used: 8 + 2 * (2 + 8) wide, one row of 1 + 18 + 8 under the gap.
    ASSERT_EQ(p.width, 28);
    ASSERT_EQ(p.height, 8 + 1 + 18 + 8);
    EXPECT_EQ(p.row(8)[8], 0x020202u);
    EXPECT_EQ(p.row(8)[9], 0xFFFFFFu);
    EXPECT_EQ(p.row(8)[18], 0x020202u);
    removeFolder(folder);
}

TEST(ContactSheet, NoTileOrNoFontIsAnErrorNamingTheFile) {
    const FontFace font(FontFace::kSans);
    ContactSheet empty("/tmp/never-written.png", font, ContactSheet::Style{});
    try {
        empty.write();
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("/tmp/never-written.png"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(exists("/tmp/never-written.png"));
    try {
        FontFace missing("/no/such/face.ttf");
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/face.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
