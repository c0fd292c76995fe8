// vellatrox-stats [--data DIR] [--fps N] [--at SECONDS]...
// Runs the whole show offline on a stepped clock and prints, for every part drawing alone
// (outside the intro fade and the transitions): its frame count, the share of its frames with
// under 5 % of their pixels lit, the mean share of lit pixels and the longest run of still
// frames in seconds. Each --at adds the figures of the one frame shown at that time, with the
// share of its lit pixels that have a channel at 255.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>
#include <unistd.h>

#include "CaptureDriver.h"
#include "CaptureMusic.h"
#include "PartStats.h"
#include "app/Show.h"
#include "core/DataFolder.h"
#include "core/FatalError.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

const char* kUsage = "usage: vellatrox-stats [--data DIR] [--fps N] [--at SECONDS]...\n";

// The parts in show order, as the figures name them.
const std::vector<std::string> kPartNames = {"title", "crater", "particles", "greetings",
                                             "credits", "environment object", "ending"};

bool number(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data;
    int fps = 60;
    std::vector<double> probes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        double v = 0;
        if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (arg == "--fps" && i + 1 < argc && number(argv[i + 1], v) && v >= 1 && v <= 1000 && v == int(v)) {
            fps = int(v);
            ++i;
        } else if (arg == "--at" && i + 1 < argc && number(argv[i + 1], v) && v >= 0) {
            probes.push_back(v);
            ++i;
        } else {
            std::fprintf(stderr, "vellatrox-stats: bad argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    try {
        std::string folder, error;
        if (!findDataFolder(data.empty() ? nullptr : data.c_str(), kTimeScriptPath, folder, error))
            throw FatalError(error);
        if (::chdir(folder.c_str()) != 0)
            throw FatalError(folder + ": cannot run the show there: " + std::strerror(errno));
        // Like the program, the show lives until the process ends.
        Demo* demo = buildShow();
        FrameClock clock(fps);
        CaptureMusic music;
        PartStats stats(*demo, music, fps, probes, kPartNames);
        CaptureDriver display(clock, music, stats);
        demo->useClock(&clock);
        DemoRunner runner(&display, &music);
        runner.consoleInput = -1;
        // The show's own trace lines go to standard error, the figures alone to standard output.
        std::fflush(stdout);
        const int out = ::dup(1);
        ::dup2(2, 1);
        runner.run(demo, kTimeScriptPath, kMusicPath);
        std::fflush(stdout);
        const std::string report = stats.report();
        if (::write(out, report.data(), report.size()) != ssize_t(report.size()))
            throw FatalError(std::string("cannot write the figures: ") + std::strerror(errno));
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vellatrox-stats: %s\n", e.what());
        return 1;
    }
    return 0;
}
