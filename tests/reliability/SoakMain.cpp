// vellatrox-soak DATA_DIR [FPS]: plays the whole show twice in a row in one process, headless,
// on a stepped clock with the device-less player, through the program's own DemoRunner, and
// compares the resident memory at the end of the two runs.
//
// The first run is the show as the program plays it: loaded, initialised and played. The
// second plays the same initialised show again from its first frame: a second Demo whose
// parts and transitions stand in for the first run's and skip only their init. So the second
// run allocates nothing the first did not, and what it adds to the resident memory is what
// every further minute of show would add: per-frame allocations and leaks (under
// AddressSanitizer even freed memory stays resident for a while, so churn shows too).
//
// The show's objects live until the process ends, as in the program; what LeakSanitizer
// reports at exit was lost for good.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/OfflineMusicPlayer.h"
#include "core/Bitmap.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "core/FatalError.h"
#include "runtime/FrameClock.h"
#include "app/Show.h"
#include "platform/HeadlessDisplay.h"
#include "runtime/Transition.h"

namespace {

// Resident set size in kilobytes, from /proc/self/statm (pages).
long residentKilobytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The music of one run; the "key" that ends the runner's wait is the music stopping.
class SoakMusic : public OfflineMusicPlayer {
public:
    bool stop() override {
        stopped_ = true;
        return OfflineMusicPlayer::stop();
    }
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// A part of the first run, played again without a second init.
class ReplayedPart : public DemoPart {
public:
    explicit ReplayedPart(DemoPart* part) : part_(part) { label = part->label; }
    void init(Bitmap*) override { actions = part_->actions; }
    void render(Bitmap* target, float t) override { part_->render(target, t); }
    void onAction(int action) override { part_->onAction(action); }

private:
    DemoPart* part_;
};

// A transition of the first run, drawn again between the replayed parts.
class ReplayedTransition : public Transition {
public:
    explicit ReplayedTransition(Transition* transition) : transition_(transition) {
        duration = transition->duration;
    }
    void init(float s, float e, DemoPart*, DemoPart*, Bitmap*) override {
        start = s;
        end = e;
    }
    void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) override {
        transition_->render(from, to, t, target);
    }

private:
    Transition* transition_;
};

// The second run's show: the first run's parts and transitions behind stand-ins.
Demo* replayOf(const Demo& first) {
    auto* demo = new Demo(first.width, first.height, first.bits, first.windowed);
    for (int i = 0; i < first.partCount; ++i) demo->addPart(new ReplayedPart(first.parts[i]));
    for (int i = 0; i < first.transitionCount; ++i) {
        demo->addTransition(new ReplayedTransition(first.transitions[i]));
    }
    // The intro fade too: the Demo made its own, which would allocate its buffers again.
    delete demo->intro;
    demo->intro = new ReplayedTransition(first.intro);
    return demo;
}

// Both shows live to the end of the process; a plain array has no destructor to drop them
// before the leak check runs.
Demo* shows[2];

// Resident memory when the first frame of the latest run was shown: everything is loaded by then.
long firstFrameResident = 0;

// Plays a whole show on a fresh clock and player; returns the frames shown. One display serves
// both runs: parts keep the frame they were initialised with. Each frame moves the stepped
// clock on and renders the music up to its time, as in the offline capture.
int64_t play(Demo* demo, HeadlessDisplay& display, double fps) {
    FrameClock clock(fps);
    SoakMusic music;
    int64_t frames = 0;
    display.pace(&clock, &music);
    display.onFrame([&frames](int64_t, const Bitmap&, const std::vector<int16_t>&) {
        if (frames++ == 0) firstFrameResident = residentKilobytes();
    });
    display.pressKeyWhen([&music] { return music.stopped(); });
    demo->useClock(&clock);
    DemoRunner runner(&display, &music);
    runner.consoleInput = -1;  // no terminal to wait on after the show
    runner.run(demo, kTimeScriptPath, kMusicPath);
    std::fflush(stdout);
    display.pace(nullptr);
    display.onFrame(nullptr);
    display.pressKeyWhen(nullptr);
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vellatrox-soak DATA_DIR [FPS]\n");
        return 2;
    }
    const double fps = argc == 3 ? std::atof(argv[2]) : 25.0;
    if (!(fps > 0.0 && fps <= 1000.0)) {
        std::fprintf(stderr, "vellatrox-soak: FPS wants a number above 0 and up to 1000\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "vellatrox-soak: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    long resident[2] = {};
    int64_t frames[2] = {};
    try {
        HeadlessDisplay display;
        shows[0] = buildShow();
        for (int run = 0; run < 2; ++run) {
            if (run == 1) shows[1] = replayOf(*shows[0]);
            frames[run] = play(shows[run], display, fps);
            resident[run] = residentKilobytes();
            std::fprintf(stderr,
                         "vellatrox-soak: run %d: %lld frames, %ld kB resident at the first frame, "
                         "%ld kB at the end\n",
                         run + 1, static_cast<long long>(frames[run]), firstFrameResident, resident[run]);
        }
    } catch (const FatalError& e) {
        std::fprintf(stderr, "vellatrox-soak: %s\n", e.what());
        return 1;
    }
    if (frames[1] != frames[0]) {
        std::fprintf(stderr, "vellatrox-soak: the second run showed %lld frames, the first %lld\n",
                     static_cast<long long>(frames[1]), static_cast<long long>(frames[0]));
        return 1;
    }
    const double growth = double(resident[1] - resident[0]) / double(resident[0]);
    std::fprintf(stderr, "vellatrox-soak: the second run ends %+.1f %% from the first (limit +5 %%)\n",
                 100.0 * growth);
    return growth <= 0.05 ? 0 : 1;
}
