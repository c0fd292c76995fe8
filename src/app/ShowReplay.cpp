#include "app/ShowReplay.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "app/Show.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

double replayShow(DemoRunner& runner, double seconds) {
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
    runner.startClock();  // the show's clock starts at frame 0, as in a capture
    int64_t frames = runner.replay(steps, positions, follow, seconds);
    return frames > 0 ? steps.seconds() : 0.0;
}
