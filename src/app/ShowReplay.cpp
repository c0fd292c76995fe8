/*
 * Steps a show to a given time on a fixed-rate clock, with a music player whose samples are thrown
 * away because only its positions matter. Both entry points share one routine, differing in
 * whether it starts at frame 0 or joins a running show.
 */
#include "app/ShowReplay.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/Show.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

double replayFrom(DemoRunner& runner, double seconds, bool fresh) {
    OfflineMusicPlayer positions;
    positions.load(kMusicPath);
    positions.play();
    std::vector<int16_t> dropped;
    std::function<void(double)> follow = [&](double t) {
        positions.advanceTo(t);
        dropped.clear();
        positions.takeSamples(dropped);
    };
    FrameClock steps(kReplayFps);
    runner.demo()->useClock(&steps);
    if (fresh) {
        runner.startClock();  // the show's clock starts at frame 0, as in a capture
    } else {
        // At 2.51 s the product is 150.6, so stepping resumes at frame 151 and frame 150 is not
        // drawn twice.
        steps.setFrame(int64_t(std::floor(double(runner.time()) * kReplayFps)) + 1);
        runner.demo()->createTimer();
        follow(steps.seconds());
    }
    int64_t frames = runner.replay(steps, positions, follow, seconds);
    return frames > 0 ? steps.seconds() : fresh ? 0.0 : double(runner.time());
}

}  // namespace

double replayShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, true); }

double continueShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, false); }
