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

#include "CaptureMusic.h"
#include "CommandLine.h"
#include "PartStats.h"
#include "app/Show.h"
#include "core/DataFolder.h"
#include "core/FatalError.h"
#include "platform/HeadlessDisplay.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

const char* kProgram = "vellatrox-stats";
const char* kUsage =
    "usage: vellatrox-stats [--data DIR] [--fps N] [--at SECONDS]...\n"
    "  --data DIR     the data tree (default: the current folder, else the installed data)\n"
    "  --fps N        frames per second of the stepped clock, 1 to 1000 (default 60)\n"
    "  --at SECONDS   also the figures of the one frame on screen then (may be repeated)\n"
    "  -h, --help     this text;  --version  the version\n";

// The parts in show order, as the figures name them.
const std::vector<std::string> kPartNames = {
    "title", "crater", "particles", "greetings", "credits", "environment object", "ending"};

bool number(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data;
    int fps = 60;
    std::vector<double> probes;
    enum { kVersion = 256 };
    const struct option options[] = {
        {"data", required_argument, nullptr, 'd'},   {"fps", required_argument, nullptr, 'f'},
        {"at", required_argument, nullptr, 'a'},     {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
    cli::resetOptions();
    for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
        double v = 0;
        switch (c) {
            case 'd': data = optarg; break;
            case 'f':
                if (!number(optarg, v) || v < 1 || v > 1000 || v != int(v))
                    return cli::usageError(
                        kProgram, std::string("--fps wants a whole number from 1 to 1000, not ") + optarg,
                        kUsage);
                fps = int(v);
                break;
            case 'a':
                if (!number(optarg, v) || v < 0 || v > 36000)
                    return cli::usageError(
                        kProgram, std::string("--at wants seconds from 0 to 36000, not ") + optarg, kUsage);
                probes.push_back(v);
                break;
            case 'h': return cli::help(kUsage);
            case kVersion: return cli::version(kProgram);
            default: return cli::usageError(kProgram, cli::optionError(c, argv, options), kUsage);
        }
    }
    if (optind < argc)
        return cli::usageError(kProgram, std::string("unexpected argument ") + argv[optind], kUsage);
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
        HeadlessDisplay display;
        display.pace(&clock, &music);
        display.onOpen([&](int width, int height) { stats.displayOpened(width, height); });
        display.onFrame([&](int64_t n, const Bitmap& surface, const std::vector<int16_t>& audio) {
            stats.frameShown(n, surface, audio);
        });
        display.pressKeyWhen([&] { return stats.finished(); });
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
        return cli::failure(kProgram, e.what());
    }
    return 0;
}
