// The program's own show through vellatrox-record, on the generated data tree (`make data`).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <string>

#include "ToolFiles.h"

using namespace toolfiles;

namespace {

TEST(RealShow, TwoCapturesGiveIdenticalFrames) {
    const std::string data = VT_DATA_TREE;
    if (!exists(data + "/gurka.tsc")) GTEST_SKIP() << "no data tree at " << data << " (make data)";
    std::string folder = makeTempFolder();
    std::string empty = folder + "/empty-bin";  // no ffmpeg: raw frames
    ASSERT_EQ(0, ::mkdir(empty.c_str(), 0755));

    // Part 0 fades in over the intro, then runs alone: a range in which the picture moves.
    Y4m captures[2];
    for (int i = 0; i < 2; ++i) {
        std::string out = folder + "/take" + std::to_string(i) + ".y4m";
        ToolRun r = run(VT_RECORD_TOOL,
                        {"--data", data, "--fps", "30", "--from", "2", "--to", "4", "--out", out}, empty);
        ASSERT_EQ(0, r.status) << r.err;
        captures[i] = readY4m(out);
        ASSERT_EQ(60u, captures[i].frames.size());
    }
    std::hash<std::string> hash;
    for (size_t f = 0; f < 60; ++f)
        ASSERT_EQ(hash(captures[0].frames[f]), hash(captures[1].frames[f])) << "frame " << f;
    EXPECT_NE(hash(captures[0].frames.front()), hash(captures[0].frames.back()));
    removeFolder(folder);
}

// The whole show, start to end, at a low rate: every part, transition and sync event runs
// through the program's own runner to the natural end. The sanitizer build runs it too.
TEST(RealShow, PlaysFromStartToItsNaturalEnd) {
    const std::string data = VT_DATA_TREE;
    if (!exists(data + "/gurka.tsc")) GTEST_SKIP() << "no data tree at " << data << " (make data)";
    std::string folder = makeTempFolder();
    const std::string sheet = folder + "/sheet.png";
    const std::string trace = folder + "/trace.txt";
    ToolRun r = run(VT_RECORD_TOOL,
                    {"--data", data, "--fps", "10", "--sheet", sheet, "--every", "16", "--log", trace}, "");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(readFile(trace).find("demo was exited. \n"), std::string::npos)
        << "the show did not end by itself";
    // 253.44 s at 10 frames a second; the runner tests each end with the previous clock read,
    // so the last part draws once more at 253.5 s.
    EXPECT_NE(r.err.find("2536 frames rendered"), std::string::npos) << r.err;
    Picture p = readPng(sheet);
    EXPECT_GT(p.width, 0);
    removeFolder(folder);
}

// The particles part begins at 84.48 s. At 60 frames a second its first frame is 84.4833 s:
// that frame is the part's own and sees an event on the music's first row there (the frame
// before it is the crater's transition, black at its end). The show's own script places
// nothing there, so a copy of the tree gets a script with a white flash on that row, which
// turns the whole picture inside the letterbox white; the show's own script leaves that frame
// to the first scene, without any white.
TEST(RealShow, APartsFirstFrameSeesTheEventsAtItsStart) {
    const std::string data = VT_DATA_TREE;
    if (!exists(data + "/gurka.tsc")) GTEST_SKIP() << "no data tree at " << data << " (make data)";
    std::string folder = makeTempFolder();
    const std::string flashed = folder + "/data";
    std::filesystem::copy(data, flashed, std::filesystem::copy_options::recursive);
    std::ofstream(flashed + "/part2/part2.snc", std::ios::trunc) << "ZMV SYNCSCRIPT\n11 0 FLASHWHITE\n";
    // The flash blends the picture into white with weights out of 255: full white is 254.
    auto whiteish = [](uint32_t c) {
        return (c >> 16 & 0xFF) >= 0xF0 && (c >> 8 & 0xFF) >= 0xF0 && (c & 0xFF) >= 0xF0;
    };
    auto whitePixels = [&](const std::string& tree) {
        const std::string still = folder + "/first.png";
        ToolRun r = run(VT_RECORD_TOOL, {"--data", tree, "--to", "84.5", "--still", "84.4834", still}, "",
                        folder + "/trace.txt");
        EXPECT_EQ(0, r.status) << r.err;
        Picture p = readPng(still);
        EXPECT_EQ(p.width, 512);
        EXPECT_EQ(p.height, 384);
        size_t white = 0;
        for (int y = 64; y < 320 && y < p.height; ++y)
            for (int x = 0; x < 512 && x < p.width; ++x) white += whiteish(p.row(y)[x]);
        return white;
    };
    EXPECT_EQ(whitePixels(flashed), size_t(512 * 256));
    EXPECT_LT(whitePixels(data), size_t(512 * 256 / 20)) << "the show's own first frame";
    removeFolder(folder);
}

}  // namespace
