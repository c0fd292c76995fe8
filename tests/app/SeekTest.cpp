// A seek (the viewer's --from, --part and seek keys) against a capture of the whole show: the
// frame it lands on is the capture's frame for that time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/Show.h"
#include "app/ShowReplay.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"
#include "runtime/Transition.h"

namespace {

using Frame = std::vector<uint32_t>;

// The show's 512 x 256 frame out of the letterboxed display.
Frame frameOf(const Bitmap& display) {
    const int rows = 256, top = (display.height - rows) / 2;
    const uint32_t* p = display.pixels + size_t(top) * size_t(display.width);
    return Frame(p, p + size_t(rows) * size_t(display.width));
}

// Keeps the frames of a capture that lie at the asked frame numbers, and ends the capture
// after the last of them.
struct Grab {
    explicit Grab(std::vector<int64_t> frameNumbers) : wanted(std::move(frameNumbers)) {}
    void watch(HeadlessDisplay& display) {
        display.onFrame([this](int64_t n, const Bitmap& surface, const std::vector<int16_t>&) {
            if (std::find(wanted.begin(), wanted.end(), n) != wanted.end()) frames[n] = frameOf(surface);
            shown = n;
        });
        display.pressKeyWhen([this] { return shown >= *std::max_element(wanted.begin(), wanted.end()); });
    }
    std::vector<int64_t> wanted;
    std::map<int64_t, Frame> frames;
    int64_t shown = -1;
};

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

TEST(Seek, LandsOnTheCapturesFrameForThatTime) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    ASSERT_EQ(0, ::chdir(VT_DATA_TREE));
    // In the title, the picture transition into the crater, the particle scenes, the cross-fade
    // out of the greetings, and the two parts that draw over their own earlier frames (the
    // environment-mapped object's blur, the ending). Not inside the crater alone: its depth
    // buffer is cleared on a count that every scene of the show moves, so the frames of the
    // parts before it (not drawn by a seek) decide which of its frames start clean, and a few
    // pixels where its surfaces meet can differ.
    const double times[] = {20.0, 37.0, 100.0, 160.0, 215.0, 240.0};
    std::vector<int64_t> wanted;
    for (double t : times) wanted.push_back(int64_t(t * kReplayFps + 1e-6));
    // Going on from a seek (the Right key): from 100 s to 103 s in the particle scenes.
    const double onFrom = 100.0, onTo = 103.0;
    const int64_t onFrame = int64_t(onTo * kReplayFps + 1e-6);
    wanted.push_back(onFrame);

    struct Result {
        double time, resume;
        int part;
        size_t differ;
    };
    std::vector<Result> results;
    ::testing::internal::CaptureStdout();  // the show's trace lines
    Grab grab(wanted);
    {
        // Every show built here starts as the program's only show would (buildShow sees to it).
        OwnedShow show(buildShow());
        Demo* demo = show.get();
        FrameClock clock(kReplayFps);
        OfflineMusicPlayer music;
        HeadlessDisplay capture;
        capture.pace(&clock, &music);
        grab.watch(capture);
        demo->useClock(&clock);
        DemoRunner runner(&capture, &music);
        runner.consoleInput = -1;
        runner.run(demo, kTimeScriptPath, kMusicPath);
    }
    for (size_t k = 0; k < std::size(times); ++k) {
        OwnedShow show(buildShow());
        Demo* demo = show.get();
        OfflineMusicPlayer music;
        HeadlessDisplay memory;
        DemoRunner runner(&memory, &music);
        runner.prepare(demo, kTimeScriptPath, kMusicPath);
        double resume = replayShow(runner, times[k]);
        Frame replayed(runner.frame()->pixels, runner.frame()->pixels + 512 * 256);
        size_t differ = replayed.size();
        if (grab.frames.count(wanted[k])) {
            differ = 0;
            for (size_t i = 0; i < replayed.size(); ++i) differ += replayed[i] != grab.frames[wanted[k]][i];
        }
        results.push_back({times[k], resume, runner.part(), differ});
    }
    size_t onDiffer = 0;
    double onResume = 0.0;
    {
        OwnedShow show(buildShow());
        Demo* demo = show.get();
        OfflineMusicPlayer music;
        HeadlessDisplay memory;
        DemoRunner runner(&memory, &music);
        runner.prepare(demo, kTimeScriptPath, kMusicPath);
        replayShow(runner, onFrom);
        onResume = continueShow(runner, onTo);
        const uint32_t* p = runner.frame()->pixels;
        for (size_t i = 0; i < size_t(512 * 256); ++i) onDiffer += p[i] != grab.frames[onFrame][i];
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(onResume, double(onFrame + 1) / kReplayFps);
    EXPECT_EQ(onDiffer, 0u) << "going on from " << onFrom << " s to " << onTo << " s";
    for (size_t k = 0; k < results.size(); ++k) {
        const Result& r = results[k];
        EXPECT_DOUBLE_EQ(r.resume, double(wanted[k] + 1) / kReplayFps) << "at " << r.time << " s";
        EXPECT_EQ(r.differ, 0u) << "pixels differ at " << r.time << " s (show position " << r.part << ")";
    }
}

}  // namespace
