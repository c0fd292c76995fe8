// The capture tool end to end: the tests' small show (TestShow.h) run through the real tool,
// its files read back.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "TestShow.h"
#include "ToolFiles.h"
#include "Y4mWriter.h"
#include "platform/OfflineMusicPlayer.h"

using namespace toolfiles;

namespace {

const std::string kTool = VT_RECORD_TESTSHOW;

// A capture of the test show in a data tree of its own. The PATH given to the tool is an empty
// folder unless a test asks for the real one: no test meets ffmpeg by accident.
class CaptureTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = makeTempFolder();
        data_ = folder_ + "/data";
        noTools_ = folder_ + "/empty-bin";
        ASSERT_FALSE(folder_.empty());
        ASSERT_EQ(0, ::mkdir(data_.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(noTools_.c_str(), 0755));
        ASSERT_TRUE(testshow::writeDataTree(data_));
    }
    static void TearDownTestSuite() { removeFolder(folder_); }

    static ToolRun record(std::vector<std::string> args, const std::string& path = noTools_) {
        args.insert(args.begin(), {"--data", data_, "--fps", "30"});
        return run(kTool, args, path);
    }
    static std::string file(const std::string& name) { return folder_ + "/" + name; }
    // The frames of a capture [from, to) as raw Y4M.
    static Y4m captureFrames(const std::string& out, const std::string& from, const std::string& to) {
        ToolRun r = record({"--out", out, "--from", from, "--to", to});
        EXPECT_EQ(0, r.status) << r.err;
        return readY4m(out);
    }

    static std::string folder_, data_, noTools_;
};
std::string CaptureTool::folder_, CaptureTool::data_, CaptureTool::noTools_;

TEST_F(CaptureTool, WithoutFfmpegWritesY4mAndWavOfTheRange) {
    ToolRun r = record({"--out", file("range.mp4"), "--from", "1", "--to", "3", "--scale", "2"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("ffmpeg is not on the PATH")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("frames per second")) << r.err;
    EXPECT_FALSE(exists(file("range.mp4")));

    Y4m video = readY4m(file("range.y4m"));
    ASSERT_EQ(1024, video.width);  // 512 x 384 display, doubled
    ASSERT_EQ(768, video.height);
    EXPECT_EQ("30:1", video.rate);
    ASSERT_EQ(60u, video.frames.size());  // 2 s at 30 fps
    // The letterbox band stays black (studio-range luma 16); the frame in it is not.
    EXPECT_EQ(16, video.luma(59, 0, 0));
    EXPECT_EQ(16, video.luma(59, 1023, 127));
    EXPECT_GT(video.luma(59, 512, 384), 40);

    Wav sound = readWav(file("range.wav"));
    EXPECT_EQ(44100, sound.rate);
    EXPECT_EQ(2, sound.channels);
    EXPECT_EQ(16, sound.bits);
    EXPECT_EQ(size_t(2 * 2 * 44100), sound.samples.size());  // 2 s of stereo
}

TEST_F(CaptureTool, SoundIsWhatTheDevicelessPlayerRenders) {
    ToolRun r = record({"--out", file("sound.y4m"), "--from", "1", "--to", "3"});
    ASSERT_EQ(0, r.status) << r.err;
    Wav sound = readWav(file("sound.wav"));

    OfflineMusicPlayer player;
    ASSERT_TRUE(player.load((data_ + "/music/demotune18.xm").c_str()));
    player.play();
    player.advanceTo(3.0);
    std::vector<int16_t> all;
    player.takeSamples(all);
    ASSERT_EQ(size_t(2 * 3 * 44100), all.size());
    std::vector<int16_t> range(all.begin() + 2 * 44100, all.end());

    ASSERT_EQ(range.size(), sound.samples.size());
    // The players turn libopenmpt's dither off, so the capture's sound is the player's, sample
    // for sample.
    EXPECT_EQ(range, sound.samples);
    // Not silence matching silence.
    int peak = 0;
    for (int16_t s : range) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);
}

TEST_F(CaptureTool, SameRangeGivesSameFramesWhereverTheCaptureStarts) {
    Y4m first = captureFrames(file("a.y4m"), "3", "6");
    Y4m second = captureFrames(file("b.y4m"), "3", "6");
    Y4m later = captureFrames(file("c.y4m"), "5", "6");
    ASSERT_EQ(90u, first.frames.size());
    ASSERT_EQ(90u, second.frames.size());
    ASSERT_EQ(30u, later.frames.size());

    std::hash<std::string> hash;
    for (size_t i = 0; i < first.frames.size(); ++i)
        ASSERT_EQ(hash(first.frames[i]), hash(second.frames[i])) << "frame " << i;
    // Frames before --from are drawn though not written: the parts' state is the same.
    for (size_t i = 0; i < later.frames.size(); ++i)
        ASSERT_EQ(hash(first.frames[60 + i]), hash(later.frames[i])) << "frame " << 60 + i;
    // The show moves: the frames are not all one picture.
    EXPECT_NE(hash(first.frames.front()), hash(first.frames.back()));
}

TEST_F(CaptureTool, StillIsTheFrameOnScreenAndEventsFireAtTheirRow) {
    // At 30 fps frame 259 shows 8.633 s (row 7 of order 1) and frame 260 shows 8.667 s, the
    // first frame at or after the event's row.
    ToolRun r = record({"--still", "2", file("two.png"), "--still", "8.65", file("before.png"), "--still",
                        "8.6667", file("after.png")});
    ASSERT_EQ(0, r.status) << r.err;

    Picture two = readPng(file("two.png"));
    ASSERT_EQ(512, two.width);
    ASSERT_EQ(384, two.height);
    const int top = 64;  // the frame inside the letterbox
    EXPECT_EQ(0u, two.row(0)[0]);
    // Frame 60 is the first part's 61st: every earlier frame was drawn.
    EXPECT_EQ(60u, testshow::readRow(two.row(top)));
    EXPECT_EQ(2000u, testshow::readRow(two.row(top + 1)));

    Picture before = readPng(file("before.png")), after = readPng(file("after.png"));
    ASSERT_EQ(384, before.height);
    ASSERT_EQ(384, after.height);
    EXPECT_EQ(8633u, testshow::readRow(before.row(top + 1)));
    EXPECT_EQ(0u, testshow::readRow(before.row(top + 2)));
    EXPECT_EQ(8667u, testshow::readRow(after.row(top + 1)));
    EXPECT_EQ(1u, testshow::readRow(after.row(top + 2)));
    EXPECT_EQ(testshow::kColours[1], after.row(top + 100)[200]);
}

TEST_F(CaptureTool, StillAfterTheEndIsRefusedBeforeRendering) {
    ToolRun r = record({"--still", "20", file("late.png"), "--still", "1", file("early.png")});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos,
              r.err.find("late.png: not written: the show ends at 13.00 s, before the still at 20.00 s"))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("frames rendered")) << r.err;
    EXPECT_FALSE(exists(file("late.png")));
    EXPECT_FALSE(exists(file("early.png")));
}

TEST_F(CaptureTool, TraceLinesGoToALogBesideTheVideoUnlessVerbose) {
    const std::vector<std::string> args = {"--data", data_, "--fps", "30",
                                           "--to",   "1",   "--out", file("logged.y4m")};
    ToolRun quiet = run(kTool, args, noTools_, file("quiet.out"));
    ASSERT_EQ(0, quiet.status) << quiet.err;
    EXPECT_EQ("", readFile(file("quiet.out")));
    const std::string log = readFile(file("logged.y4m.log"));
    EXPECT_NE("", log);

    std::vector<std::string> verbose = args;
    verbose.push_back("--verbose");
    ToolRun loud = run(kTool, verbose, noTools_, file("loud.out"));
    ASSERT_EQ(0, loud.status) << loud.err;
    EXPECT_EQ(log, readFile(file("loud.out")));

    // --log puts them elsewhere; a still alone writes no log.
    ToolRun named = record({"--still", "0.5", file("logged.png"), "--log", file("named.log")});
    ASSERT_EQ(0, named.status) << named.err;
    EXPECT_NE("", readFile(file("named.log")));
    EXPECT_FALSE(exists(file("logged.png.log")));
}

// How far right the caption under a thumbnail has ink.
int captionInk(const Picture& sheet, int left, int captionTop, int width, int height) {
    int right = -1;
    for (int y = captionTop; y < captionTop + height; ++y)
        for (int x = left; x < left + width; ++x)
            if ((sheet.row(y)[x] & 0xFF) > 0x80) right = std::max(right, x - left);
    return right;
}

TEST_F(CaptureTool, SheetHoldsCaptionedThumbnailsOfTheWholeShow) {
    ToolRun r = record({"--sheet", file("sheet.png"), "--every", "3"});
    ASSERT_EQ(0, r.status) << r.err;
    Picture sheet = readPng(file("sheet.png"));
    // Thumbnails at 0, 3, 6, 9 and 12 s of the 13 s show, four to a row, 256 x 128 each with an
    // 18-pixel caption, 8 pixels apart.
    const int thumbW = 256, thumbH = 128, gap = 8, caption = 18;
    ASSERT_EQ(gap + 4 * (thumbW + gap), sheet.width);
    ASSERT_EQ(gap + 2 * (thumbH + caption + gap), sheet.height);

    auto at = [&](int i, int x, int y) {
        return sheet.row(gap + (i / 4) * (thumbH + caption + gap) + y)[gap + (i % 4) * (thumbW + gap) + x];
    };
    EXPECT_EQ(0u, at(0, 128, 64));                     // the intro starts from black
    EXPECT_EQ(testshow::kColours[1], at(3, 128, 64));  // 9 s: the second part alone
    EXPECT_EQ(testshow::kColours[2], at(4, 128, 64));  // 12 s: after the cut

    // 6 s is inside the cross-fade: two parts on screen, a longer caption than one part's.
    // What parts draw while the show initialises (the cross-fade prepares its first picture)
    // is on no frame: the first thumbnail names the first part alone.
    auto ink = [&](int i) {
        return captionInk(sheet, gap + i * (thumbW + gap), gap + thumbH, thumbW, caption);
    };
    EXPECT_GT(ink(3), 40);
    EXPECT_GT(ink(2), ink(3) + 30);
    EXPECT_GT(ink(2), ink(0) + 30);
}

TEST_F(CaptureTool, ThumbnailsCloserThanAFrameAreOnePerFrame) {
    // 0.1 s at 30 fps is three frames, however many thumbnail times fall in it.
    ToolRun r = record({"--sheet", file("dense.png"), "--every", "0.001", "--to", "0.1"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(8 + 3 * (256 + 8), readPng(file("dense.png")).width);

    r = record({"--sheet", file("huge.png"), "--every", "0.001"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("huge.png: a thumbnail every 0.001 s makes more than 1000"))
        << r.err;
}

TEST_F(CaptureTool, BadCommandLineShowsUsage) {
    ToolRun r = record({"--scale", "0", "--out", file("x.mp4")});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("--scale wants a whole number")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("usage: vellatrox-record")) << r.err;
}

TEST_F(CaptureTool, WhatCannotBeCapturedIsNamed) {
    ToolRun r = run(kTool, {"--data", folder_ + "/nowhere", "--out", file("x.y4m")}, noTools_);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("nowhere: no such data folder")) << r.err;

    r = record({"--out", file("late.y4m"), "--from", "20"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("late.y4m: nothing to write: the show ends at 13.0")) << r.err;
}

TEST_F(CaptureTool, FfmpegEncodesH264AndAac) {
    const char* path = std::getenv("PATH");
    ToolRun probe = run("/bin/sh", {"-c", "command -v ffmpeg && command -v ffprobe"}, path ? path : "");
    if (probe.status != 0) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";

    ToolRun r = record({"--out", file("show.mp4"), "--to", "1"}, path);
    ASSERT_EQ(0, r.status) << r.err;
    std::string report = file("probe.txt");
    ToolRun p = run("/bin/sh",
                    {"-c",
                     "ffprobe -v error -count_frames -show_entries "
                     "stream=codec_name,width,height,sample_rate,duration,nb_read_frames "
                     "-of csv=p=0 \"$0\"",
                     file("show.mp4")},
                    path, report);
    ASSERT_EQ(0, p.status) << p.err;
    std::string streams = readFile(report);
    // One second each of pictures and sound.
    EXPECT_NE(std::string::npos, streams.find("h264,512,384,1.000000,30")) << streams;
    EXPECT_NE(std::string::npos, streams.find("aac,44100,1.000000")) << streams;
}

TEST(Yuv420, StudioRangeColoursAndBlockAverages) {
    struct Case {
        uint32_t rgb;
        uint8_t y, cb, cr;
    } cases[] = {
        {0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0xFF0000, 82, 90, 240},
        {0x00FF00, 144, 54, 34},  {0x0000FF, 41, 240, 110},
    };
    for (const Case& c : cases) {
        uint32_t px[4] = {c.rgb | 0xAB000000u, c.rgb, c.rgb, c.rgb};  // the top byte is ignored
        uint8_t y[4], cb, cr;
        rgbToYuv420(px, 2, 2, y, &cb, &cr);
        EXPECT_EQ(c.y, y[0]) << std::hex << c.rgb;
        EXPECT_EQ(c.cb, cb) << std::hex << c.rgb;
        EXPECT_EQ(c.cr, cr) << std::hex << c.rgb;
    }
    // A 3 x 1 picture: the second chroma sample covers the last column alone.
    uint32_t px[3] = {0x000000, 0xFFFFFF, 0xFF0000};
    uint8_t y[3], cb[2], cr[2];
    rgbToYuv420(px, 3, 1, y, cb, cr);
    EXPECT_EQ(128, cb[0]);  // grey average of black and white
    EXPECT_EQ(90, cb[1]);
    EXPECT_EQ(240, cr[1]);
}

}  // namespace

// A stand-in for ffmpeg, in a folder of its own that becomes the tool's whole PATH; body runs
// with $out set to the output ffmpeg was asked to write.
std::string fakeFfmpeg(const std::string& folder, const std::string& body) {
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/ffmpeg";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nfor a; do out=$a; done\n%s\n", body.c_str());
    std::fclose(f);
    ::chmod(path.c_str(), 0755);
    return folder;
}

// Names in folder that begin with prefix, one per line.
std::string namesStartingWith(const std::string& folder, const std::string& prefix) {
    std::string listing = folder + ".list";
    run("/bin/sh", {"-c", "ls -A \"$0\" | grep \"^$1\" || true", folder, prefix}, "/usr/bin:/bin", listing);
    std::string names = readFile(listing);
    std::remove(listing.c_str());
    return names;
}

// SIGTERM in the middle of a capture (sent by ffmpeg itself once it has a few frames): the
// tool stops at the next frame, lets ffmpeg finish the file from the frames it has, puts it in
// place, removes its temporary sound and says so, and exits with 143.
TEST_F(CaptureTool, ASignalEndsTheCaptureWithAPlayableVideoAndNoTemporaries) {
    const std::string out = file("stopped.mp4"), tmp = file("tmp-stopped");
    ::mkdir(tmp.c_str(), 0700);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::string bin = fakeFfmpeg(
        file("bin-stopping"), "/usr/bin/head -c 3000000 > \"$out\"\nkill -TERM $PPID\n/bin/cat >> \"$out\"");
    ToolRun r = record({"--out", out}, bin);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(r.status, 143) << r.err;
    EXPECT_NE(r.err.find("stopped by SIGTERM: the "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" frames written before it are in " + out + "\n"), std::string::npos) << r.err;
    // Whole frames only, and far fewer than the show's 390.
    const std::string video = readFile(out);
    EXPECT_EQ(video.size() % (512 * 384 * 4), 0u);
    EXPECT_GE(video.size(), 3000000u);
    EXPECT_LT(video.size(), 100u * 512 * 384 * 4);
    EXPECT_EQ(namesStartingWith(folder_, ".stopped"), "");
    EXPECT_EQ(namesStartingWith(tmp, ""), "") << "the temporary sound stayed";
}

// What the tool reports is what is on disk: an ffmpeg that claims success without writing
// is a failure, and the file that was at the path stays as it was.
TEST_F(CaptureTool, AnFfmpegThatWritesNothingIsAFailureAndKeepsTheOldFile) {
    const std::string out = file("kept.mp4");
    {
        std::FILE* f = std::fopen(out.c_str(), "w");
        std::fputs("precious", f);
        std::fclose(f);
    }
    std::string bin = fakeFfmpeg(file("bin-silent"), "/bin/cat > /dev/null\nexit 0");
    ToolRun r = record({"--out", out, "--to", "1"}, bin);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg exited with success but wrote nothing for " + out), std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(out), "precious");
    EXPECT_EQ(namesStartingWith(folder_, ".kept"), "");
}

// Standard output on a full device (a node made in the test's folder), with the show's trace
// lines sent there (--verbose): exit status 1 with the system's reason, after the still was
// written.
TEST_F(CaptureTool, AStandardOutputThatFailsMakesTheExitOne) {
    const std::string full = file("full");
    if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod is not permitted";
    ToolRun r = run(kTool,
                    {"--data", data_, "--verbose", "--fps", "30", "--still", "1", file("full-still.png")},
                    noTools_, full);
    ::unlink(full.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("standard output: cannot write to it: No space left on device"), std::string::npos)
        << r.err;
    EXPECT_TRUE(exists(file("full-still.png")));
}

// A video written in place on a device has no log beside it (the old way made /dev/full.log); a
// link named .mp4 to a device tells ffmpeg its container by that name, fragmented, as a device
// cannot be read back; a log that cannot be written is named, not taken for standard output.
TEST_F(CaptureTool, AVideoOnADeviceHasNoLogBesideItAndAFailingLogIsNamed) {
    const std::string full = file("full-node"), link = file("void.mp4"), argsFile = file("void.args");
    if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod is not permitted";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    std::string bin = fakeFfmpeg(file("bin-args"), "echo \"$@\" > " + argsFile + "\n/bin/cat > /dev/null");
    ToolRun r = record({"--out", link, "--to", "0.5"}, bin);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string args = readFile(argsFile);
    EXPECT_NE(args.find("-movflags frag_keyframe+empty_moov -f mp4 /dev/null"), std::string::npos) << args;
    EXPECT_FALSE(exists(link + ".log"));

    r = record({"--out", full, "--to", "0.5"}, bin);
    EXPECT_NE(readFile(argsFile).find("-f matroska " + full), std::string::npos) << readFile(argsFile);
    EXPECT_FALSE(exists(full + ".log"));

    r = record({"--out", file("logged-full.y4m"), "--to", "0.5", "--log", full});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(full + ": cannot write the log: No space left on device"), std::string::npos) << r.err;
    ::unlink(full.c_str());
    ::unlink(link.c_str());
}
