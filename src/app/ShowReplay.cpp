/*
 * Runs a show forward on a stepped FrameClock, with a position source moved along by a callback.
 * The two full-rate entry points render the module to find its positions; the quick one looks them
 * up in a measured song. In each case the clock is installed on the demo before its timer is
 * started or created.
 */
#include "app/ShowReplay.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/Show.h"
#include "app/SongPositions.h"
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
        // The first step strictly after the frame already drawn: at 2.51 s, floor(150.6) + 1 gives
        // frame 151.
        steps.setFrame(int64_t(std::floor(double(runner.time()) * kReplayFps)) + 1);
        runner.demo()->createTimer();
        // The player has just been started at the song's beginning, so it must catch up before the
        // first step asks for a position.
        follow(steps.seconds());
    }
    int64_t frames = runner.replay(steps, positions, follow, seconds);
    return frames > 0 ? steps.seconds() : fresh ? 0.0 : double(runner.time());
}

}  // namespace

double replayShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, true); }

double continueShow(DemoRunner& runner, double seconds) { return replayFrom(runner, seconds, false); }

double replayShowQuickly(DemoRunner& runner, double seconds, SongPositions& song) {
    const double coarseUntil = seconds - kQuickReplayFineSeconds;
    std::function<void(double)> follow = [&](double t) { song.moveTo(t); };
    const auto stepped = [&](double fps, double until, bool fresh) {
        FrameClock steps(fps);
        runner.demo()->useClock(&steps);
        if (fresh) {
            runner.startClock();
        } else {
            steps.setFrame(int64_t(std::floor(double(runner.time()) * fps)) + 1);
            runner.demo()->createTimer();
        }
        // Needed on a fresh start too, since the song may still hold the position an earlier
        // replay left.
        follow(steps.seconds());
        const int64_t frames = runner.replay(steps, song, follow, until);
        return frames > 0 ? steps.seconds() : fresh ? 0.0 : double(runner.time());
    };
    // The second test runs the coarse pass itself. For 10 s it steps to 7 s at 15 a second, then
    // the last line goes on at 60. At 3 s or less, or when the coarse pass draws nothing, the
    // whole replay runs fresh at the full rate.
    if (coarseUntil <= 0.0 || stepped(kQuickReplayFps, coarseUntil, true) <= 0.0) return stepped(kReplayFps, seconds, true);
    return stepped(kReplayFps, seconds, false);
}
