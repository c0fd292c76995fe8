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

// positions: the device-less player the events' positions come from, loaded and playing, at
// the show's start (fresh) or at a time up to where the show is.
double replayFrom(DemoRunner& runner, OfflineMusicPlayer& positions, double seconds, bool fresh,
                  double fps = kReplayFps) {
    std::vector<int16_t> dropped;
    std::function<void(double)> follow = [&](double t) {
        positions.advanceTo(t);
        dropped.clear();
        positions.takeSamples(dropped);
    };
    FrameClock steps(fps);
    runner.demo()->useClock(&steps);
    if (fresh) {
        runner.startClock();  // the show's clock starts at frame 0, as in a capture
    } else {
        steps.setFrame(int64_t(std::floor(double(runner.time()) * fps)) + 1);
        runner.demo()->createTimer();
        follow(steps.seconds());
    }
    int64_t frames = runner.replay(steps, positions, follow, seconds);
    return frames > 0 ? steps.seconds() : fresh ? 0.0 : double(runner.time());
}

double replayFrom(DemoRunner& runner, double seconds, bool fresh) {
    OfflineMusicPlayer positions;
    positions.load(kMusicPath);
    positions.play();
    return replayFrom(runner, positions, seconds, fresh);
}

}  // namespace

double replayShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, true); }

double continueShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, false); }

double replayShowQuickly(DemoRunner& runner, double seconds) {
    const double coarseUntil = seconds - kQuickReplayFineSeconds;
    if (coarseUntil <= 0.0) return replayShow(runner, seconds);
    OfflineMusicPlayer positions;
    positions.load(kMusicPath);
    positions.play();
    if (replayFrom(runner, positions, coarseUntil, true, kQuickReplayFps) <= 0.0) return replayShow(runner, seconds);
    // The same player goes on: the song is rendered once, not again from its start.
    return replayFrom(runner, positions, seconds, false);
}
