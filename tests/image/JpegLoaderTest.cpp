#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "image/JpegLoader.h"
#include "core/DataDamage.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

int decode(Bitmap& target, const Bytes& file) {
    return JpegLoader::decode(&target, file.data(), file.size(), "test.jpg");
}

// Flat 8 x 8 blocks survive quality 100 exactly, so these pictures decode to known pixels.
Picture twoBlocks(uint32_t left, uint32_t right) {
    Picture p{16, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.pixels.push_back(x < 8 ? left : right);
    return p;
}

// What a decoder writes for a picture that fits: every pixel, from the first word.
std::vector<uint32_t> decodedAtOwnSize(const Bytes& file, int width, int height) {
    GuardedTarget exact(width, height);
    EXPECT_EQ(decode(exact.bitmap, file), 0);
    return std::vector<uint32_t>(exact.memory.begin(), exact.memory.begin() + width * height);
}

}  // namespace

TEST(JpegLoader, ColourPicturesComeOutWithAFullTopByte) {
    const Picture picture = twoBlocks(0x123456, 0xFEDCBA);
    for (bool progressive : {false, true}) {
        JpegOptions options;
        options.rgbColourSpace = true;  // no colour transform: the bytes come back exactly
        options.progressive = progressive;
        GuardedTarget target(16, 8);
        ASSERT_EQ(decode(target.bitmap, encodeJpeg(picture, options)), 0) << "progressive " << progressive;
        EXPECT_EQ(target.at(0, 0), 0xFF123456u);
        EXPECT_EQ(target.at(15, 7), 0xFFFEDCBAu);
        EXPECT_TRUE(target.guardIntact());
    }
    // The usual YCbCr file: near the colours, and red kept apart from blue.
    GuardedTarget target(16, 8);
    ASSERT_EQ(decode(target.bitmap, encodeJpeg(picture, JpegOptions{})), 0);
    const uint32_t p = target.at(3, 3);
    EXPECT_NEAR(int(p >> 16 & 0xFF), 0x12, 3);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x34, 3);
    EXPECT_NEAR(int(p & 0xFF), 0x56, 3);
}

TEST(JpegLoader, GreyScalePicturesBecomeGreyRgb) {
    JpegOptions options;
    options.grey = true;
    GuardedTarget target(16, 8);
    ASSERT_EQ(decode(target.bitmap, encodeJpeg(twoBlocks(0x002000, 0x00C000), options)), 0);
    EXPECT_EQ(target.at(0, 0), 0xFF202020u);
    EXPECT_EQ(target.at(15, 7), 0xFFC0C0C0u);
    EXPECT_TRUE(target.guardIntact());
}

TEST(JpegLoader, RowsFollowEachOtherFromTheFirstWordAndTheBlockClipsThem) {
    const Bytes file = encodeJpeg(patternPicture(24, 16), JpegOptions{});
    const std::vector<uint32_t> pixels = decodedAtOwnSize(file, 24, 16);

    // A block bigger than the picture: the picture fills its start, the rest keeps its content.
    GuardedTarget wider(40, 16);
    ASSERT_EQ(decode(wider.bitmap, file), 0);
    for (std::size_t i = 0; i < wider.memory.size(); ++i)
        ASSERT_EQ(wider.memory[i], i < pixels.size() ? pixels[i] : GuardedTarget::kFill) << "word " << i;

    // A block smaller than the picture: filled with the picture's first words, never past it.
    GuardedTarget smaller(10, 7);
    ASSERT_EQ(decode(smaller.bitmap, file), 0);
    for (int i = 0; i < 70; ++i) ASSERT_EQ(smaller.memory[i], pixels[i]) << "word " << i;
    EXPECT_TRUE(smaller.guardIntact());
}

// The file with its frame header (SOF0 or SOF2) declaring width x height instead.
Bytes withDeclaredSize(Bytes file, unsigned width, unsigned height) {
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] != 0xFF || (file[i + 1] != 0xC0 && file[i + 1] != 0xC2)) continue;
        file[i + 5] = (unsigned char)(height >> 8);
        file[i + 6] = (unsigned char)height;
        file[i + 7] = (unsigned char)(width >> 8);
        file[i + 8] = (unsigned char)width;
        return file;
    }
    ADD_FAILURE() << "no frame header";
    return file;
}

TEST(JpegLoader, BrokenFilesPrintTheLibraryMessageAndLeaveTheTarget) {
    const Bytes whole = encodeJpeg(patternPicture(64, 64), JpegOptions{});
    JpegOptions grey;
    grey.grey = true;
    JpegOptions manyScans = grey;
    manyScans.everyScanPossible = true;
    const struct {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "Empty input file"},
        {"not a JPEG", Bytes(200, 'x'), "Not a JPEG file"},
        {"cut inside the header", Bytes(whole.begin(), whole.begin() + 100), ""},
        // The library would fill the missing part with grey and only warn.
        {"cut inside the picture", Bytes(whole.begin(), whole.begin() + whole.size() / 2), ""},
        // One pixel past 4096 x 4096 in the frame header: refused before anything is allocated.
        {"declared too large", withDeclaredSize(encodeJpeg(patternPicture(16, 8), grey), 4097, 4096),
         "picture of 4097 x 4096 is too large"},
        {"too many scans", encodeJpeg(patternPicture(16, 8), manyScans), "more than 100 scans"},
    };
    for (const auto& c : cases) {
        GuardedTarget target(64, 64);
        clearDataDamage();  // each case a load of its own: the same report is printed again
        CaptureStderr();
        EXPECT_EQ(decode(target.bitmap, c.file), -1) << c.what;
        const std::string message = GetCapturedStderr();
        EXPECT_EQ(message.rfind("test.jpg: ", 0), 0u) << c.what << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        EXPECT_TRUE(target.untouched()) << c.what;
    }
}

// The show does not play without it, but it stops once everything has loaded, so that every
// missing file is named: the loader itself only reports.
TEST(JpegLoader, AMissingFileIsReportedAsDamagedData) {
    JpegLoader loader;
    GuardedTarget target(4, 4);
    clearDataDamage();
    CaptureStderr();
    EXPECT_EQ(loader.load(&target.bitmap, "/nonexistent/part1/presents.jpg", 4, 4, false), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "/nonexistent/part1/presents.jpg: cannot read the JPEG file: cannot open it: No such file or directory\n");
    EXPECT_EQ(damagedDataFiles(), std::vector<std::string>{"/nonexistent/part1/presents.jpg"});
    EXPECT_TRUE(target.untouched());
}
