#include "RecordMain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>

#include "CaptureMusic.h"
#include "FfmpegVideo.h"
#include "Progress.h"
#include "RawVideo.h"
#include "RecordOptions.h"
#include "Recorder.h"
#include "TraceLog.h"
#include "WatchedPart.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "core/CommandLine.h"
#include "core/DataFolder.h"
#include "core/FatalError.h"
#include "core/StopRequest.h"
#include "core/DataDamage.h"
#include "core/MonotonicTime.h"
#include "app/LiveReload.h"
#include "platform/FolderWatch.h"
#include "runtime/FrameClock.h"
#include "app/Show.h"
#include "common/ContactSheet.h"
#include "common/FontFace.h"
#include "platform/HeadlessDisplay.h"

namespace {

const char* const kProgram = "vellatrox-record";

// Output names are taken relative to where the tool was started, not to the data tree it
// moves into.
std::string absolute(const std::string& path, const std::string& startFolder) {
    if (path.empty() || path[0] == '/') return path;
    return startFolder + "/" + path;
}

std::string currentFolder() {
    std::string folder(4096, '\0');
    if (!::getcwd(&folder[0], folder.size()))
        throw FatalError(std::string("cannot tell the current folder: ") + std::strerror(errno));
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// The name without its extension: "build/show.mp4" -> "build/show".
std::string stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// How the video is written: through ffmpeg, or as Y4M + WAV beside the asked-for name when
// the name asks for Y4M or ffmpeg is not there.
Recorder::VideoFactory videoFactory(const std::string& out, int fps, std::string& written) {
    if (out.empty()) return nullptr;
    int rate = CaptureMusic::kRate;
    bool raw = endsWith(out, ".y4m");
    if (!raw && !onPath("ffmpeg")) {
        std::fprintf(stderr,
                     "vellatrox-record: ffmpeg is not on the PATH: writing the frames to %s.y4m "
                     "and the sound to %s.wav instead of %s\n",
                     stem(out).c_str(), stem(out).c_str(), out.c_str());
        raw = true;
    }
    if (raw) {
        std::string y4m = stem(out) + ".y4m", wav = stem(out) + ".wav";
        written = y4m + " and " + wav;
        // The sound is the show's own, written frame by frame as the capture runs.
        return [=](int w, int h, int64_t, int64_t) {
            return std::make_unique<RawVideo>(y4m, wav, w, h, fps, rate);
        };
    }
    written = out;
    return [=](int w, int h, int64_t first, int64_t end) {
        return std::make_unique<FfmpegVideo>(out, w, h, fps, kMusicPath, double(first) / fps,
                                             double(end) / fps);
    };
}

int capture(RecordOptions options, Demo* (*build)()) {
    std::string start = currentFolder();
    options.out = absolute(options.out, start);
    options.sheet = absolute(options.sheet, start);
    for (RecordOptions::Still& s : options.stills) s.path = absolute(s.path, start);

    // The font is checked before minutes of rendering, not after.
    std::unique_ptr<FontFace> font;
    std::unique_ptr<ContactSheet> sheet;
    if (!options.sheet.empty()) {
        font = std::make_unique<FontFace>(FontFace::kSans);
        sheet = std::make_unique<ContactSheet>(options.sheet, *font, ContactSheet::Style{});
    }
    std::string videoFiles;
    Recorder::VideoFactory makeVideo = videoFactory(options.out, options.fps, videoFiles);

    std::string data, why;
    if (!findDataFolder(options.dataDir.c_str(), kTimeScriptPath, data, why)) throw FatalError(why);
    if (::chdir(data.c_str()) != 0)
        throw FatalError(data + ": cannot run the show there: " + std::strerror(errno));

    std::string log = absolute(options.log, start);
    if (log.empty()) log = defaultTraceLog(options.out);
    // Declared before the show's objects, so that what they print as they go is kept too.
    std::unique_ptr<TraceLog> quiet;
    if (!options.verbose)
        quiet = std::make_unique<TraceLog>(log.empty() ? TraceLog::To::Nowhere : TraceLog::To::File, log);

    // Like the program, the show lives until the process ends. Held in a static, it stays
    // reachable to the end: the leak checker sees an object kept on purpose, not a lost one.
    // A capture run again (--watch) lets the one before go first.
    static Demo* demo = nullptr;
    destroyShowQuietly(demo);
    demo = build();
    static uint32_t drawn = 0;
    watchParts(*demo, &drawn);

    FrameClock clock(options.fps);
    CaptureMusic music;
    music.onPlay = [] { drawn = 0; };  // parts drawn while initialising are on no frame
    Progress progress;
    Recorder recorder(options, *demo, music, &drawn, makeVideo, sheet.get(), progress);
    // Each frame goes to the recorder once the clock has moved on and the music is rendered up to
    // the next frame's time, so the runner's next event lookup sees the music position of exactly
    // the time that frame will show. There is no keyboard: a key is "pressed" once the recorder
    // is finished, which ends the runner's loop when a range is done and answers its wait for a
    // key after the show's natural end.
    HeadlessDisplay display;
    display.pace(&clock, &music);
    display.onOpen([&recorder](int width, int height) { recorder.displayOpened(width, height); });
    display.onFrame([&recorder](int64_t n, const Bitmap& surface, const std::vector<int16_t>& audio) {
        recorder.frameShown(n, surface, audio);
    });
    display.pressKeyWhen([&recorder] { return recorder.finished(); });
    demo->useClock(&clock);

    DemoRunner runner(&display, &music);
    runner.consoleInput = -1;            // no console key to wait for after the show: not a terminal
    runner.checkStandardOutput = false;  // checked below, once the outputs are written
    try {
        runner.run(demo, kTimeScriptPath, kMusicPath);
    } catch (const StopRequested& stop) {
        // The frames so far become a complete, playable video; or the video is removed.
        DemoRunner::flushStandardOutput();
        std::string why;
        if (recorder.finishPartial(why))
            std::fprintf(stderr,
                         "vellatrox-record: stopped by %s: the %lld frames written before it are in %s\n",
                         stop.name(), (long long)recorder.framesWritten(), videoFiles.c_str());
        else if (!options.out.empty())
            std::fprintf(stderr, "vellatrox-record: stopped by %s: %s not written (%s)\n", stop.name(),
                         videoFiles.c_str(), why.c_str());
        else std::fprintf(stderr, "vellatrox-record: stopped by %s\n", stop.name());
        throw;
    }
    DemoRunner::flushStandardOutput();

    recorder.finish();
    std::string what = recorder.summary();
    if (!videoFiles.empty()) what += " to " + videoFiles;
    progress.finish(recorder.framesRendered(), what.c_str());
    if (quiet ? quiet->failed(why) : DemoRunner::standardOutputFailed(why)) throw FatalError(why);
    return 0;
}

// --watch: the stills written, then again after every change to the data folder that has
// settled; a change that does not load is named and the stills stay as they were. Ends only by
// a signal.
int watchStills(RecordOptions options, Demo* (*build)()) {
    // Every name is fixed once: each capture moves into the data folder.
    const std::string start = currentFolder();
    for (RecordOptions::Still& s : options.stills) s.path = absolute(s.path, start);
    options.log = absolute(options.log, start);
    std::string data, why;
    if (!findDataFolder(options.dataDir.c_str(), kTimeScriptPath, data, why)) throw FatalError(why);
    options.dataDir = absolute(data, start);

    std::unique_ptr<FolderWatch> folder = watchFolderTree(options.dataDir, why);
    if (!folder) throw FatalError(why);
    LiveReload live(std::move(folder));
    // The stills written into the data folder are not edits.
    for (const RecordOptions::Still& s : options.stills)
        if (s.path.rfind(options.dataDir + "/", 0) == 0) live.ignore(s.path.substr(options.dataDir.size() + 1));

    for (bool first = true;; first = false) {
        try {
            capture(options, build);
            if (!first) std::fprintf(stderr, "%s: the data changed: stills written again\n", kProgram);
        } catch (const FatalError& e) {
            DemoRunner::flushStandardOutput();
            // The damaged files were named as they were read.
            std::fprintf(stderr, "%s: %s; the stills are kept as they were\n", kProgram,
                         dataDamaged() ? ("cannot load " + describeDamagedData()).c_str() : e.what());
            clearDataDamage();
        }
        std::fprintf(stderr, "%s: watching %s for changes (Ctrl-C ends)\n", kProgram, options.dataDir.c_str());
        while (!live.due(monotonicMilliseconds())) {
            checkStop();
            ::usleep(20 * 1000);
        }
    }
}

}  // namespace

int recordMain(int argc, char** argv, Demo* (*build)()) {
    installStopHandlers();
    RecordOptions options;
    std::string error;
    if (!parseRecordOptions(argc, argv, options, error))
        return cli::usageError(kProgram, error, recordUsage());
    if (options.help) return cli::help(kProgram, recordUsage());
    if (options.version) return cli::version(kProgram);
    try {
        return options.watch ? watchStills(options, build) : capture(options, build);
    } catch (const StopRequested& stop) {
        return stop.exitStatus();
    } catch (FatalError& e) {
        DemoRunner::flushStandardOutput();
        return cli::failure(kProgram, e.what());
    } catch (std::exception& e) {
        DemoRunner::flushStandardOutput();
        return cli::failure(kProgram, std::string("unexpected failure: ") + e.what());
    }
}
