#include <gtest/gtest.h>

#include <string>

#include "ToolFiles.h"
#include "image/PngWriter.h"

namespace {

TEST(PngWriter, WritesRgbAndDropsTheTopByte) {
    std::string folder = toolfiles::makeTempFolder();
    std::string path = folder + "/small.png";
    const uint32_t pixels[6] = {0xFF102030, 0x00405060, 0x7F708090, 0x00FFFFFF, 0x12000000, 0x00ABCDEF};
    std::string error;
    ASSERT_TRUE(writePng(path.c_str(), pixels, 3, 2, &error)) << error;

    toolfiles::Picture p = toolfiles::readPng(path);
    ASSERT_EQ(3, p.width);
    ASSERT_EQ(2, p.height);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[i] & 0x00FFFFFF, p.pixels[size_t(i)]) << i;
    toolfiles::removeFolder(folder);
}

TEST(PngWriter, FailuresNameTheFile) {
    const uint32_t pixel = 0;
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", &pixel, 1, 1, &error));
    EXPECT_EQ(error, "/nonexistent-folder/x.png: cannot create a file beside it: No such file or directory");

    std::string folder = toolfiles::makeTempFolder();
    std::string path = folder + "/empty.png";
    EXPECT_FALSE(writePng(path.c_str(), &pixel, 0, 1, &error));
    EXPECT_NE(std::string::npos, error.find("cannot write a 0 x 1 image")) << error;
    EXPECT_FALSE(toolfiles::exists(path));
    toolfiles::removeFolder(folder);
}

}  // namespace
