// vellatrox-stats [--data DIR] [--fps N] [--at SECONDS]... [--log FILE | --verbose]
// Runs the whole show offline on a stepped clock and prints, for every part drawing alone
// (outside the intro fade and the transitions): its frame count, the share of its frames with
// under 5 % of their pixels lit, the mean share of lit pixels and the longest run of still
// frames in seconds. Each --at adds the figures of the one frame shown at that time, with the
// share of its lit pixels that have a channel at 255. The show's trace lines go to --log's
// file, to standard error with --verbose, or nowhere; standard output holds the figures alone.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "CaptureMusic.h"
#include "PartStats.h"
#include "TraceLog.h"
#include "app/Show.h"
#include "core/CommandLine.h"
#include "core/DataFolder.h"
#include "core/FatalError.h"
#include "platform/HeadlessDisplay.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

const char* kProgram = "vellatrox-stats";
const char* kUsage =
    "usage: vellatrox-stats [--data DIR] [--fps N] [--at SECONDS]... [--log FILE | --verbose]\n"
    "The figures of every part's frames: how much of them is lit, still, black or veiled.\n"
    "  --data DIR     the data tree (default: VELLATROX_DATA, else the current folder when it\n"
    "                 holds the data, else the installed data)\n"
    "  --fps N        frames per second of the stepped clock, 1 to 1000 (default 60)\n"
    "  --at SECONDS   also the figures of the one frame on screen then (may be repeated)\n"
    "  --log FILE     the show's trace lines into FILE (default: none)\n"
    "  --verbose      the show's trace lines on standard error instead\n"
    "  -h, --help     this text\n"
    "  --version      the version\n";

struct Options {
    std::string data, log;
    int fps = 60;
    std::vector<double> probes;
    bool verbose = false;
};

int run(const Options& o) {
    const std::vector<std::string> names(kShowPartNames, kShowPartNames + kShowParts);
    std::string folder, error;
    if (!findDataFolder(o.data.empty() ? nullptr : o.data.c_str(), kTimeScriptPath, folder, error))
        throw FatalError(error);
    // The log is named from where the tool was started, before it moves into the data.
    std::unique_ptr<TraceLog> trace = std::make_unique<TraceLog>(
        o.verbose ? TraceLog::To::StandardError : o.log.empty() ? TraceLog::To::Nowhere : TraceLog::To::File,
        o.log);
    if (::chdir(folder.c_str()) != 0)
        throw FatalError(folder + ": cannot run the show there: " + std::strerror(errno));
    // Like the program, the show lives until the process ends.
    Demo* demo = buildShow();
    FrameClock clock(o.fps);
    CaptureMusic music;
    PartStats stats(*demo, music, o.fps, o.probes, names);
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
    runner.checkStandardOutput = false;  // the trace lines' sink is checked below
    runner.run(demo, kTimeScriptPath, kMusicPath);
    std::string why;
    if (trace->failed(why)) throw FatalError(why);
    trace.reset();
    std::fputs(stats.report().c_str(), stdout);
    return cli::finish(kProgram, cli::kOk);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    cli::Parser parser;
    parser
        .value("data", o.data)
        .value("fps",
               [&](const char* v) {
                   long n = 0;
                   std::string why = cli::readWhole("--fps", v, 1, 1000, n);
                   o.fps = int(n);
                   return why;
               })
        .value("at",
               [&](const char* v) {
                   double t = 0;
                   std::string why = cli::readSeconds("--at", v, 36000, t);
                   if (why.empty()) o.probes.push_back(t);
                   return why;
               })
        .value("log", o.log)
        .flag("verbose", [&] { o.verbose = true; });
    switch (parser.parse(argc, argv)) {
        case cli::Parser::Outcome::Help: return cli::help(kProgram, kUsage);
        case cli::Parser::Outcome::Version: return cli::version(kProgram);
        case cli::Parser::Outcome::Mistake: return cli::usageError(kProgram, parser.mistake(), kUsage);
        case cli::Parser::Outcome::Go: break;
    }
    if (o.verbose && !o.log.empty()) return cli::usageError(kProgram, "give --log or --verbose, not both", kUsage);
    try {
        return run(o);
    } catch (const std::exception& e) {
        DemoRunner::flushStandardOutput();
        return cli::failure(kProgram, e.what());
    }
}
