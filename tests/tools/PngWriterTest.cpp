#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "ToolFiles.h"
#include "image/PngWriter.h"

using toolfiles::ToolRun;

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

// The writer's two ways of failing half-way, neither of which may cost what was there: a device
// (a node made in the test's folder) is written in place and stays, and a regular file is
// replaced only by a complete picture. Both failures give the system's reason.
TEST(PngWriter, AFailedWriteDestroysNothing) {
    std::string folder = toolfiles::makeTempFolder();
    std::vector<uint32_t> noise(256 * 256);
    uint32_t x = 1;
    for (uint32_t& p : noise) p = x = x * 1664525u + 1013904223u;  // does not compress
    std::string error;

    const std::string full = folder + "/full";
    if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) {
        EXPECT_FALSE(writePng(full.c_str(), noise.data(), 256, 256, &error));
        EXPECT_EQ(error, full + ": cannot write it: No space left on device");
        struct stat st;
        ASSERT_EQ(::stat(full.c_str(), &st), 0) << "the device node was removed";
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        ::unlink(full.c_str());
    } else {
        std::printf("mknod is not permitted: the device case is skipped\n");
    }

    const std::string kept = folder + "/kept.png";
    const uint32_t pixel = 0x123456;
    ASSERT_TRUE(writePng(kept.c_str(), &pixel, 1, 1, &error)) << error;
    const std::string before = toolfiles::readFile(kept);
    // A file size limit makes the write fail part-way through, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = writePng(kept.c_str(), noise.data(), 256, 256, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, kept + ": cannot write it: File too large");
    EXPECT_EQ(toolfiles::readFile(kept), before);
    // Nothing but the picture is left in the folder: the temporary went with the failure.
    ToolRun list = toolfiles::run("/bin/sh", {"-c", "ls -A \"$0\" | tr '\\n' ' '", folder}, "/usr/bin:/bin",
                                  folder + "/../listing.txt");
    EXPECT_EQ(toolfiles::readFile(folder + "/../listing.txt"), "kept.png ");
    std::remove((folder + "/../listing.txt").c_str());
    toolfiles::removeFolder(folder);
}

}  // namespace
