// vellatrox-bench-reload DATA_DIR [SECONDS...]: what a reload of the live program costs (vellatrox
// --watch after an edit): the whole show built again from the data folder and taken to the same
// show time, on a headless display. One reload at each time given (default: every 10 s from 5 s
// to the show's end, so the median is that of an edit at any moment of the show), one line
// each split into the build (every file read, every part initialised) and the replay up to the
// time, then the median, fastest and slowest.
//
// The parts' trace lines go to /dev/null so the report stays readable.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/LiveReload.h"
#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/SongPositions.h"
#include "core/FatalError.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/DemoRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vellatrox-bench-reload DATA_DIR [SECONDS] [RUNS]\n");
        return 2;
    }
    std::vector<double> times;
    for (int i = 2; i < argc; ++i) times.push_back(std::atof(argv[i]));
    if (times.empty())
        for (double t = 5.0; t < 253.0; t += 10.0) times.push_back(t);
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::fflush(stdout);
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);

    std::vector<double> builds, replays, totals;
    try {
        OwnedShow show(buildShow());
        OfflineMusicPlayer music;
        HeadlessDisplay display;
        DemoRunner runner(&display, &music);
        runner.prepare(show.get(), kTimeScriptPath, kMusicPath);
        // Once for all the reloads, as the program does while it watches.
        const Clock::time_point measuring = Clock::now();
        SongPositions song;
        song.measure(kMusicPath, kReplayFps, 260.0);
        std::fprintf(report, "the song's positions measured once in %.0f ms\n", millisecondsSince(measuring));
        for (double at : times) {
            const Clock::time_point start = Clock::now();
            LoadProblem problem;
            if (!rebuildShow(runner, show, false, problem)) {
                std::fprintf(report, "the data does not load: %s\n", problem.summary().c_str());
                return 1;
            }
            const double built = millisecondsSince(start);
            replayShowQuickly(runner, at, song);
            const double total = millisecondsSince(start);
            builds.push_back(built);
            replays.push_back(total - built);
            totals.push_back(total);
            std::fprintf(report, "%7.1f s  %5.0f ms  (build %3.0f ms, replay %4.0f ms)\n", at, total, built,
                         total - built);
        }
    } catch (const FatalError& e) {
        std::fprintf(report, "vellatrox-bench-reload: %s\n", e.what());
        return 1;
    }
    std::fprintf(report, "%zu reloads: median %.0f ms (build %.0f ms, replay %.0f ms), fastest %.0f ms, slowest %.0f ms\n",
                 totals.size(), median(totals), median(builds), median(replays),
                 *std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()));
    std::fprintf(report, "%s\n", median(totals) < 500.0 ? "under half a second" : "OVER half a second");
    return 0;
}
