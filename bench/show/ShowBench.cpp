// vellatrox-bench-show DATA_DIR [POSITION]: the whole show rendered headless on a stepped clock, one table
// row per part and per transition (median also in units of a memcpy of one frame), plus start-up
// time and peak resident memory.
//
// Every part is built and initialised as the program does it, then rendered at 60 frames per
// second over its whole time range from the time script. The music is played device-less beside
// it, so the parts with sync events get them from their action table at the positions the song
// really reaches. Only render calls are timed: the music is rendered between frames.
//
// The parts print their trace lines as usual; they go to /dev/null so the report stays readable.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/OfflineMusicPlayer.h"
#include "core/Bitmap.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "core/FatalError.h"
#include "app/Show.h"
#include "platform/HeadlessDisplay.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Row names by show position (the parts' own labels are mostly unset), with their data folders.
const char* const kPartNames[kShowParts] = {"title (part1)",     "crater (part3)",  "particles (part2)",
                                            "greetings (part6)", "credits (part4)", "env object (part5)",
                                            "ending (part7)"};

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The report goes to the terminal the program was started on; standard output (the parts'
// trace lines) is sent to /dev/null.
FILE* report = stdout;

void silenceTraceLines() {
    std::fflush(stdout);
    report = fdopen(dup(STDOUT_FILENO), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
}

void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(report, format, args);
    va_end(args);
    std::fflush(report);
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// memcpy of one 512 x 256 frame, best of 40 batches of 50 (a busy moment on the machine does
// not inflate it): the unit of the table's "x memcpy" column, so that figures from different
// machines compare. It is measured again just before each row: on a shared machine the speed
// of the memory drifts by a quarter within a minute, and a row compared with a memcpy timed
// long before it would carry that drift.
double memcpyFrameMs() {
    std::vector<uint32_t> from(512 * 256, 0x01020304u), to(512 * 256);
    double best = 1e9;
    for (int batch = 0; batch < 40; ++batch) {
        const Clock::time_point begin = Clock::now();
        for (int k = 0; k < 50; ++k) {
            std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
            asm volatile("" : : "r"(to.data()) : "memory");
        }
        best = std::min(best, millisecondsSince(begin) / 50);
    }
    return best;
}
double frameMemcpyMs = 1.0;
double slowestMemcpyMs = 0.0, fastestMemcpyMs = 1e9;

void measureMemcpy() {
    frameMemcpyMs = memcpyFrameMs();
    slowestMemcpyMs = std::max(slowestMemcpyMs, frameMemcpyMs);
    fastestMemcpyMs = std::min(fastestMemcpyMs, frameMemcpyMs);
}

// Frame times of one row of the table.
struct FrameTimes {
    std::vector<double> ms;

    // Nearest-rank percentile: the value that p of the frames do not exceed.
    double percentile(double p) const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        size_t rank = size_t(p * double(sorted.size()) + 0.999999);
        rank = std::min(std::max<size_t>(rank, 1), sorted.size());
        return sorted[rank - 1];
    }
    double total() const {
        double sum = 0;
        for (double m : ms) sum += m;
        return sum;
    }
};

void printHeader() {
    say("%-26s %8s %8s %7s %8s %8s %8s %8s %8s\n", "part / transition", "start s", "end s", "frames",
        "median", "x memcpy", "p99 ms", "worst ms", "fps");
}

void printRow(const char* name, double start, double end, const FrameTimes& times) {
    if (times.ms.empty()) {
        say("%-26s %8.2f %8.2f %7d   (no frames)\n", name, start, end, 0);
        return;
    }
    const double worst = *std::max_element(times.ms.begin(), times.ms.end());
    say("%-26s %8.2f %8.2f %7zu %8.3f %8.1f %8.3f %8.3f %8.0f\n", name, start, end, times.ms.size(),
        times.percentile(0.5), times.percentile(0.5) / frameMemcpyMs, times.percentile(0.99), worst,
        1000.0 * double(times.ms.size()) / times.total());
}

// Part i alone over [start, end), with its sync events from the music position at each frame.
FrameTimes renderPart(DemoPart* part, OfflineMusicPlayer& music, Bitmap& frame) {
    FrameTimes times;
    std::vector<int16_t> samples;
    int lastOrder = -1, lastRow = -1;
    for (long n = long(part->start / kStep); n * kStep < part->end; ++n) {
        const float t = float(n * kStep);
        if (t < part->start) continue;
        if (part->actions) {
            music.advanceTo(t);
            music.takeSamples(samples);
            samples.clear();
            const int order = music.currentOrder(), row = music.currentRow();
            if (order != lastOrder || row != lastRow) {
                lastOrder = order;
                lastRow = row;
                const int action = part->actions->lookup(order, row);
                if (action >= 0) part->onAction(action);
            }
        }
        const Clock::time_point begin = Clock::now();
        part->render(&frame, t);
        times.ms.push_back(millisecondsSince(begin));
    }
    return times;
}

FrameTimes renderTransition(Transition* transition, DemoPart* from, DemoPart* to, Bitmap& frame) {
    FrameTimes times;
    for (long n = long(transition->start / kStep); n * kStep < transition->end; ++n) {
        const float t = float(n * kStep);
        if (t < transition->start) continue;
        const Clock::time_point begin = Clock::now();
        transition->render(from, to, t, &frame);
        times.ms.push_back(millisecondsSince(begin));
    }
    return times;
}

// only: the show position whose part alone is rendered (for a profile), or -1 for the whole show.
int run(const char* dataDirectory, int only) {
    if (chdir(dataDirectory) != 0) {
        std::fprintf(stderr, "vellatrox-bench-show: cannot enter the data tree %s\n", dataDirectory);
        return 1;
    }
    silenceTraceLines();

    Demo* demo = buildShow();
    if (demo->partCount != kShowParts) {
        std::fprintf(stderr, "vellatrox-bench-show: the show has %d parts, not %d\n", demo->partCount,
                     kShowParts);
        return 1;
    }
    demo->loadTimeScript(kTimeScriptPath);
    // The frame is the surface of a headless display opened at the frame's own size (cleared).
    HeadlessDisplay display;
    display.open(512, 256, 0, 32);
    Bitmap& frame = *display.frameBitmap();

    // Start-up as the runner does it (Demo::initAll), each step timed on its own.
    say("start-up (init, ms)\n");
    const Clock::time_point startUp = Clock::now();
    for (int i = 0; i < demo->partCount; ++i) {
        const Clock::time_point begin = Clock::now();
        demo->parts[i]->init(&frame);
        say("  %-24s %8.1f\n", kPartNames[i], millisecondsSince(begin));
    }
    Clock::time_point begin = Clock::now();
    demo->intro->init(0.0f, Demo::kIntroEnd, demo->parts[0], demo->parts[0], &frame);
    for (int i = 0; i < demo->transitionCount; ++i)
        if (Transition* t = demo->outgoing(i))
            t->init(demo->parts[i]->end - t->duration, demo->parts[i]->end, demo->parts[i],
                    demo->parts[i + 1], &frame);
    say("  %-24s %8.1f\n", "intro and transitions", millisecondsSince(begin));
    say("  %-24s %8.1f\n", "total", millisecondsSince(startUp));
    say("peak resident memory after start-up: %.1f MB\n\n", peakResidentKilobytes() / 1024.0);

    OfflineMusicPlayer music;
    music.load(kMusicPath);
    music.play();

    say("frames at 60 fps steps, one core, 512 x 256 (ms per frame; x memcpy: median over a memcpy of\n"
        "one frame timed just before the row)\n");
    printHeader();
    char name[64];
    for (int i = 0; i < demo->partCount; ++i) {
        if (only >= 0 && i != only) continue;
        DemoPart* part = demo->parts[i];
        measureMemcpy();
        printRow(kPartNames[i], part->start, part->end, renderPart(part, music, frame));
    }
    for (int i = 0; i < demo->transitionCount; ++i) {
        Transition* t = demo->outgoing(i);
        if (!t || only >= 0) continue;
        std::snprintf(name, sizeof name, "transition %d -> %d", i, i + 1);
        measureMemcpy();
        printRow(name, t->start, t->end, renderTransition(t, demo->parts[i], demo->parts[i + 1], frame));
    }
    say("\nmemcpy of one 512 x 256 frame over the run: %.2f to %.2f us\n", 1000.0 * fastestMemcpyMs,
        1000.0 * slowestMemcpyMs);
    say("peak resident memory: %.1f MB\n", peakResidentKilobytes() / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int only = argc == 3 ? std::atoi(argv[2]) : -1;
    if (argc < 2 || argc > 3 || only >= kShowParts) {
        std::fprintf(stderr,
                     "usage: vellatrox-bench-show DATA_DIR [POSITION]\n"
                     "  DATA_DIR  a tree made by vellatrox-assets\n"
                     "  POSITION  0 to %d: time only the part at that show position (for a profile)\n",
                     kShowParts - 1);
        return 2;
    }
    try {
        return run(argv[1], only);
    } catch (const FatalError& e) {
        std::fprintf(stderr, "vellatrox-bench-show: %s\n", e.what());
        return 1;
    }
}
