/*
 * Checks how file names are matched to loaders, first through VOR_ImageFactory and then on the
 * loaders themselves. One PCX and one JPEG file go into a scratch folder, and each name is loaded
 * into a fresh guarded bitmap. The printed loader number and the first pixel together show which
 * loader ran, or that none did.
 */
#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "image/ImageFactory.h"
#include "image/JpegLoader.h"
#include "image/PcxLoader.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(ImageFactory, ChoosesTheLoaderByTheLastThreeLetters) {
    ScratchFolder folder;
    const Picture picture = patternPicture(16, 8);
    folder.write("flare.pcx", encodePcx(picture));
    JpegOptions exact;
    // Without the YCbCr transform the flat colour comes back bit for bit, so the first pixel can
    // be compared exactly.
    exact.rgbColourSpace = true;
    Picture flat{16, 8, std::vector<uint32_t>(128, 0x123456)};
    folder.write("presents.jpg", encodeJpeg(flat, exact));

    CaptureStdout();
    VOR_ImageFactory factory;
    EXPECT_EQ(GetCapturedStdout(), "VOR_ImageFactory constructor gets called \n ");

    const struct {
        std::string name;
        int loader;
        uint32_t firstPixel;
    } cases[] = {
        {"flare.pcx", 0, picture.pixels[0]},
        {"FLARE.PCX", 0, picture.pixels[0]},  // the data path finds flare.pcx
        {"presents.jpg", 1, 0xFF123456u},
        {"PRESENTS.JPG", 1, 0xFF123456u},
        // Names no loader takes: nothing loads and nothing is printed.
        {"presents.jpeg", -1, GuardedTarget::kFill},
        {"flare.bmp", -1, GuardedTarget::kFill},
    };
    for (const auto& c : cases) {
        const std::string path = folder.path() + "/" + c.name;
        // A new target for each name keeps an earlier picture from passing as this one's result.
        GuardedTarget target(16, 8);
        CaptureStdout();
        factory.loadInto(&target.bitmap, path.c_str(), 16, 8, false);
        const std::string expected = c.loader < 0 ? ""
                                                  : "trying to load " + path + " with loader number " +
                                                        std::to_string(c.loader) + ". \n";
        EXPECT_EQ(GetCapturedStdout(), expected);
        EXPECT_EQ(target.bitmap.pixels[0], c.firstPixel) << c.name;
    }

    // Names shorter than three letters have no last three letters to compare; reading them anyway
    // would start before the string.
    for (const char* shortName : {"", "pc", "g"}) {
        GuardedTarget target(16, 8);
        CaptureStdout();
        factory.loadInto(&target.bitmap, shortName, 16, 8, false);
        EXPECT_EQ(GetCapturedStdout(), "") << '"' << shortName << '"';
        EXPECT_TRUE(target.untouched());
    }
}

TEST(ImageFactory, LoadersAnswerOnlyForTheirOwnExtension) {
    PcxLoader pcx;
    JpegLoader jpeg;
    EXPECT_TRUE(pcx.canLoad("part1/flare.PcX"));
    EXPECT_FALSE(pcx.canLoad("part1/flare.jpg"));
    EXPECT_TRUE(jpeg.canLoad("a.jpg"));
    EXPECT_FALSE(jpeg.canLoad("a.jpeg"));
    // A null name is answered with false, not dereferenced.
    EXPECT_FALSE(jpeg.canLoad(nullptr));
    EXPECT_EQ(jpeg.loadNew("a.jpg", 4, 4, false), nullptr) << "JPEG pictures only load into a bitmap";
}
