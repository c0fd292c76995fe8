#include <gtest/gtest.h>
#include "support/SharedTestData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ImageFixtures.h"
#include "core/DataDamage.h"
#include "image/PcxLoader.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The width and height are the caller's claim about the picture and may differ from both the
// header and the target bitmap. The last argument is the name that messages are expected to carry.
int decode(Bitmap& target, const Bytes& file, int width, int height, bool resample = false) {
    return PcxLoader::decode(&target, file.data(), file.size(), width, height, resample, "test.pcx");
}

// Every target pixel equals picture pixel (x, y) inside the overlap; outside it, untouched.
void expectOverlapCopied(const GuardedTarget& target, const Picture& picture) {
    // A failed ASSERT leaves just this helper, not the calling test, and skips the guard check
    // below.
    for (int y = 0; y < target.bitmap.height; ++y)
        for (int x = 0; x < target.bitmap.width; ++x) {
            const bool inside = x < picture.width && y < picture.height;
            ASSERT_EQ(target.at(x, y), inside ? picture.at(x, y) : GuardedTarget::kFill) << x << ", " << y;
        }
    EXPECT_TRUE(target.guardIntact());
}

}  // namespace

TEST(PcxDecoder, RunLengthCodesMayCrossPlanesAndRows) {
    // A 3 x 2 picture: 18 bytes in planes red, green, blue of row 0, then of row 1.
    Bytes file(128, 0);
    // The header is all zeros, so the size comes from the caller alone. A byte below 0xC0, such as
    // 0x3F, stands for itself; 0xC5 means five copies of the next byte.
    for (unsigned char code : {0xC5, 0x7F,        // a run of five 0x7F: red row 0, two greens
                               0xC0, 0x99,        // a run of nothing
                               0x3F,              // one literal: the last green of row 0
                               0x01, 0x02, 0x03,  // blue of row 0
                               0xC9, 0x10,        // all of row 1 in one run
                               0xC5, 0xEE})       // surplus after the picture is ignored
        file.push_back(code);
    GuardedTarget target(3, 2);
    ASSERT_EQ(decode(target.bitmap, file, 3, 2), 0);
    // Pixel 2 takes the third byte of each plane: red 0x7F from the first run, green 0x3F from the
    // literal, blue 0x03.
    const uint32_t expected[6] = {0x7F7F01, 0x7F7F02, 0x7F3F03, 0x101010, 0x101010, 0x101010};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(target.bitmap.pixels[i], expected[i]) << "pixel " << i;
    EXPECT_TRUE(target.guardIntact());
}

TEST(PcxDecoder, ShortFilesFailAndLeaveTheTargetUnchanged) {
    const Bytes whole = encodePcx(patternPicture(9, 5));
    Bytes endsInRunCode(whole.begin(), whole.begin() + 128);
    endsInRunCode.push_back(0xC3);  // a run code whose value byte is missing
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"inside the header", Bytes(whole.begin(), whole.begin() + 100)},
        {"header only", Bytes(whole.begin(), whole.begin() + 128)},
        {"half the picture", Bytes(whole.begin(), whole.begin() + (128 + whole.size()) / 2)},
        {"one byte short", Bytes(whole.begin(), whole.end() - 1)},
        {"run code at the end", endsInRunCode},
    };
    for (const auto& c : cases) {
        GuardedTarget target(9, 5);
        clearDataDamage();  // each case a load of its own: the same report is printed again
        CaptureStderr();
        EXPECT_EQ(decode(target.bitmap, c.file, 9, 5), -1) << c.what;
        EXPECT_NE(GetCapturedStderr().find("test.pcx"), std::string::npos)
            << c.what << ": message names the file";
        EXPECT_TRUE(target.untouched()) << c.what;
    }
}

TEST(PcxDecoder, UnusableSizesAreRefused) {
    const Bytes file = encodePcx(patternPicture(4, 4));
    // The first element names std::pair so that the others can be bare braces. The file itself is
    // good, so a refusal can come from the requested size alone.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-4, 4}, {16385, 4}, {4, 100000}}) {
        GuardedTarget target(4, 4);
        CaptureStderr();
        EXPECT_EQ(decode(target.bitmap, file, w, h, true), -1) << w << " x " << h;
        // The text is not checked, but the capture has to be ended before the next round starts
        // another.
        GetCapturedStderr();
        EXPECT_TRUE(target.untouched());
    }
    // A default Bitmap has no pixels to write to, so even a matching size must be refused.
    Bitmap empty;
    CaptureStderr();
    EXPECT_EQ(decode(empty, file, 4, 4), -1) << "a target without pixels";
    GetCapturedStderr();
}

TEST(PcxDecoder, WithoutResamplingOnlyTheOverlapIsWritten) {
    const Picture small = patternPicture(64, 64);
    GuardedTarget big(512, 256);
    ASSERT_EQ(decode(big.bitmap, encodePcx(small), 64, 64), 0);
    expectOverlapCopied(big, small);

    // Source and target rows differ in length here: row 1 starts at picture word 300 but at target
    // word 100. Just 100 columns and 3 rows overlap, and the last two target rows keep their fill.
    const Picture wide = patternPicture(300, 3);
    GuardedTarget narrow(100, 5);
    ASSERT_EQ(decode(narrow.bitmap, encodePcx(wide), 300, 3), 0);
    expectOverlapCopied(narrow, wide);
}

TEST(PcxDecoder, ResamplingTakesTheTopLeftSourcePixelOfEachCell) {
    const Picture picture = patternPicture(512, 256);
    GuardedTarget half(256, 128);
    ASSERT_EQ(decode(half.bitmap, encodePcx(picture), 512, 256, true), 0);
    // The steps are 512 / 256 = 2 and 256 / 128 = 2, so each cell takes one source pixel without
    // blending.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(half.at(x, y), picture.at(2 * x, 2 * y)) << x << ", " << y;
    EXPECT_TRUE(half.guardIntact());

    // Growing 3 x 2 to 4 x 3: column steps of 0.75 pick 0, 0, 1, 2; row steps of 2/3 pick 0, 0, 1.
    const Picture tiny = patternPicture(3, 2);
    GuardedTarget grown(4, 3);
    ASSERT_EQ(decode(grown.bitmap, encodePcx(tiny), 3, 2, true), 0);
    // Positions are rounded down: column 3 falls at 2.25 and takes 2, row 2 falls at 1.33 and
    // takes 1. Rounding to the nearest would give columns 0, 1, 2, 2 instead.
    const int columns[4] = {0, 0, 1, 2}, rows[3] = {0, 0, 1};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(grown.at(x, y), tiny.at(columns[x], rows[y])) << x << ", " << y;
}

TEST(PcxDecoder, PaddedPlaneLinesAreSkippedAsTheHeaderDeclares) {
    const Picture picture = patternPicture(7, 4);
    // lineLength is what the data really uses and declared is what the header says; they differ in
    // the last two cases.
    const struct {
        const char* what;
        int lineLength;
        int declared;
    } cases[] = {
        {"padded by one", 8, 8},
        {"padded by five", 12, 12},
        {"unpadded", 7, 7},
        // A header that declares lines shorter than the width cannot be right: the lines are
        // read at the caller's width.
        {"declared shorter than the width", 7, 3},
        {"declared 0", 7, 0},
    };
    for (const auto& c : cases) {
        // Pad bytes that differ from every pixel, so a misread shows.
        Bytes file = encodePcx(picture, c.lineLength, 0xAB);
        // Overwrites the length the encoder stored, low byte first, without changing the picture
        // data.
        file[66] = uint8_t(c.declared);
        file[67] = uint8_t(c.declared >> 8);
        GuardedTarget target(7, 4);
        ASSERT_EQ(decode(target.bitmap, file, 7, 4), 0) << c.what;
        expectOverlapCopied(target, picture);
    }
}

TEST(PcxDecoder, AHeaderThatDisagreesIsReportedAndTheCallersSizeRead) {
    const Picture picture = patternPicture(6, 4);
    // Each case changes a single header byte. Bytes 8 and 10 hold the last column and row, so 9
    // means 10 columns and 5 means 6 rows. The first case writes back the value already there.
    const struct {
        const char* what;
        std::size_t at;
        uint8_t value;
        const char* message;
    } cases[] = {
        {"agrees", 0, 10, ""},
        {"wider", 8, 9, "says 10 x 4, read as 6 x 4"},
        {"taller", 10, 5, "says 6 x 6, read as 6 x 4"},
        {"one plane", 65, 1, "1 planes of 8 bits"},
        {"no PCX header at all: nothing to compare", 0, 0, ""},
    };
    for (const auto& c : cases) {
        Bytes file = encodePcx(picture);
        file[c.at] = c.value;
        GuardedTarget target(6, 4);
        CaptureStderr();
        ASSERT_EQ(decode(target.bitmap, file, 6, 4), 0) << c.what;
        const std::string message = GetCapturedStderr();
        // Finding an empty string succeeds in any text, so the silent cases need a comparison of
        // their own.
        if (*c.message) {
            EXPECT_EQ(message.rfind("test.pcx: ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        } else {
            EXPECT_EQ(message, "") << c.what;
        }
        // A disagreement is reported but is no failure: the pixels must still match at the
        // caller's size.
        expectOverlapCopied(target, picture);
    }
}

TEST(PcxLoader, LoadNewMakesABitmapOfTheGivenSize) {
    ScratchFolder folder;
    const Picture picture = patternPicture(5, 3);
    const std::string path = folder.write("pic.pcx", encodePcx(picture));
    PcxLoader loader;
    Bitmap* bitmap = loader.loadNew(path.c_str(), 5, 3, false);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, 5);
    ASSERT_EQ(bitmap->height, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(bitmap->pixels[i], picture.pixels[i]);
    // The bitmap from loadNew belongs to the caller.
    delete bitmap;

    CaptureStderr();
    GuardedTarget target(5, 3);
    // A missing PCX file gives -1 and a message, whereas a missing JPEG throws FatalError.
    EXPECT_EQ(loader.load(&target.bitmap, (folder.path() + "/absent.pcx").c_str(), 5, 3, false), -1);
    EXPECT_NE(GetCapturedStderr().find("absent.pcx"), std::string::npos);
    EXPECT_TRUE(target.untouched());
}

// Files from other writers (ImageMagick, GIMP with padded lines, Allegro), with the md5 of
// their pixels as R, G, B bytes row by row, as read by independent tools.
TEST(PcxLoader, RealFilesDecodeToTheirPublishedDigests) {
    VT_NEEDS_SHARED_TESTDATA();
    const struct {
        const char* file;
        int width, height;
        const char* md5;
    } cases[] = {
        {"allegro5_mask.pcx", 420, 300, "ea1032627a6b150df0719fd13acd41ce"},
        {"im_earth_512x256.pcx", 512, 256, "5eb408aa4a8329716e38eb7b26d1b8e7"},
        {"gimp_earth_257x129.pcx", 257, 129, "aa23926208882c30d1b5841fe974ee95"},
    };
    PcxLoader loader;
    for (const auto& c : cases) {
        const std::string path = std::string(VT_SHARED_TESTDATA) + "/pcx/" + c.file;
        GuardedTarget target(c.width, c.height);
        CaptureStderr();
        ASSERT_EQ(loader.load(&target.bitmap, path.c_str(), c.width, c.height, false), 0) << c.file;
        EXPECT_EQ(GetCapturedStderr(), "") << c.file << ": its header agrees with the size asked";
        // The digest covers three bytes per pixel, so the top byte of each word is left out and
        // gets its own check below.
        Bytes rgb;
        for (int i = 0; i < c.width * c.height; ++i)
            for (int shift : {16, 8, 0}) rgb.push_back(uint8_t(target.bitmap.pixels[i] >> shift));
        EXPECT_EQ(md5Hex(rgb), c.md5) << c.file;
        EXPECT_EQ(target.bitmap.pixels[0] >> 24, 0u) << "PCX pictures have 0 in the top byte";
        EXPECT_TRUE(target.guardIntact());
    }
}

// ImageMagick's encoder writes its own runs (one plane line at a time) and odd widths
// unpadded: its files must decode to exactly the pixels it was given.
TEST(PcxLoader, FilesWrittenByImageMagickDecodeExactly) {
    // A non-zero status means the shell found no such command, and the test is skipped rather than
    // failed.
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    ScratchFolder folder;
    for (auto [w, h] : {std::pair{37, 23}, {64, 48}}) {
        // Noise, so that the encoder neither makes a palette picture nor only long runs.
        Picture picture{w, h, {}};
        // A fixed seed gives the same picture on each run. The unsigned product wraps modulo 2^32
        // by definition, and the shift drops the low bits, which repeat after short cycles.
        uint32_t state = 12345;
        for (int i = 0; i < w * h; ++i) {
            state = state * 1103515245u + 12345u;
            const uint32_t noise = (state >> 8) & 0xFFFFFF;
            picture.pixels.push_back(i % 5 == 0 ? 0x123456 : noise);  // some repeats for runs
        }
        Bytes ppm;
        // A binary PPM is this text header, ended by a single newline, followed by R, G, B bytes
        // row by row.
        const std::string head = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
        ppm.insert(ppm.end(), head.begin(), head.end());
        for (uint32_t p : picture.pixels)
            for (int shift : {16, 8, 0}) ppm.push_back(uint8_t(p >> shift));
        const std::string in = folder.write("in.ppm", ppm);
        const std::string out = folder.path() + "/out.pcx";
        // The .pcx ending selects the output format, and TrueColor asks for three planes instead
        // of a palette.
        ASSERT_EQ(std::system(("convert " + in + " -type TrueColor " + out).c_str()), 0);

        std::ifstream stream(out, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const Bytes file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // Checked first because the next line reads a byte of the header.
        ASSERT_GT(file.size(), 128u);
        ASSERT_EQ(file[65], 3) << "ImageMagick wrote a 24-bit file";
        GuardedTarget target(w, h);
        ASSERT_EQ(decode(target.bitmap, file, w, h), 0);
        expectOverlapCopied(target, picture);
    }
}
