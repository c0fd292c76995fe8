/*
 * Turns the argument vector into a filled RecordOptions, or into a message that says why it
 * cannot. Each handler registered on the parser checks one value as it is read and writes it
 * through a reference into the caller's options. Rules that involve several options are judged
 * only after the whole line has been read, so the order in which options were typed does not
 * matter to them.
 */
#include "RecordOptions.h"

#include "core/CommandLine.h"
#include "script/TimeScript.h"

namespace {

// Limits that keep every product below well inside 64-bit frame counts and image sizes: a
// 1000 fps capture of a ten-hour show is still only 3.6e7 frames, and an 8x display is
// 4096 x 3072.
constexpr int kMaxFps = 1000;
constexpr int kMaxScale = 8;
constexpr double kMaxSeconds = TimeScript::kMaxSeconds;  // the time script's bound

// The returned check runs later, inside parse(), so value is captured by reference and must
// outlive the parser. An empty message means accepted; on a refusal the field keeps its earlier
// value. The narrowing to int relies on low and high fitting an int, as 1 to 1000 does.
cli::Parser::Check whole(const char* option, long low, long high, int& value) {
    return [=, &value](const char* text) {
        long v = 0;
        std::string why = cli::readWhole(option, text, low, high, v);
        if (why.empty()) value = int(v);
        return why;
    };
}

cli::Parser::Check seconds(const char* option, double& value) {
    return [=, &value](const char* text) { return cli::readSeconds(option, text, kMaxSeconds, value); };
}

}  // namespace

// The defaults quoted here (60, 1 and 4) are plain text repeating the initialisers in
// RecordOptions, so a change there has to be made here too.
const char* recordUsage() {
    return "usage: vellatrox-record [--data DIR] [--fps N] [--scale N] [--from S] [--to S]\n"
           "                        [--out VIDEO] [--still T PNG]... [--sheet PNG [--every S]]\n"
           "       vellatrox-record --watch [--data DIR] --still T PNG...\n"
           "The show rendered offline on a stepped clock, frame-exact, with its music.\n"
           "  --out VIDEO    the show as video (H.264 + AAC for .mp4/.mkv/.mov) through ffmpeg;\n"
           "                 without ffmpeg, or for a .y4m name: VIDEO.y4m frames + VIDEO.wav audio\n"
           "  --fps N        frames per second of the stepped clock (default 60)\n"
           "  --scale N      enlarge the 512 x 384 display N times, nearest pixel (default 1)\n"
           "  --from S       first second written (earlier frames are still rendered)\n"
           "  --to S         stop at second S (default: the end of the show)\n"
           "  --still T PNG  the frame on screen at second T (may be given several times)\n"
           "  --sheet PNG    thumbnails of the show in a captioned grid\n"
           "  --every S      seconds between thumbnails (default 4)\n"
           "  --data DIR     the show's data tree (default: VELLATROX_DATA, else the current\n"
           "                 folder when it holds the data, else the installed data)\n"
           "  --log FILE     the show's trace lines into FILE (default: VIDEO.log beside the\n"
           "                 video; none for stills and sheets alone, or a device or FIFO)\n"
           "  --verbose      the show's trace lines on standard output instead\n"
           "  --watch        write the stills, then again whenever a file in the data folder\n"
           "                 changes, until SIGINT or SIGTERM; an edit that does not load is\n"
           "                 named and the stills are kept as they were\n"
           "  -h, --help     this text\n"
           "  --version      the version\n";
}

bool parseRecordOptions(int argc, char** argv, RecordOptions& o, std::string& error) {
    // The reset comes before the parser takes references to the fields; stills are appended, so a
    // reused object would otherwise keep its old ones.
    o = RecordOptions();
    cli::Parser parser;
    parser.value("out", o.out)
        .value("fps", whole("--fps", 1, kMaxFps, o.fps))
        .value("scale", whole("--scale", 1, kMaxScale, o.scale))
        .value("from", seconds("--from", o.from))
        .value("to", seconds("--to", o.to))
        .pair("still", "a time and a file name",
              [&](const char* time, const char* path) {
                  RecordOptions::Still still{0.0, path};
                  std::string why = cli::readSeconds("--still", time, kMaxSeconds, still.time);
                  // Kept in the order typed; Recorder sorts them by frame.
                  if (why.empty()) o.stills.push_back(still);
                  return why;
              })
        .value("sheet", o.sheet)
        .value("every",
               [&](const char* v) {
                   std::string why = cli::readSeconds("--every", v, kMaxSeconds, o.every);
                   // Zero has to be refused: Recorder::takeThumbnail steps on until a thumbnail's
                   // frame passes the current one, and with no spacing it never would.
                   if (why.empty() && !(o.every > 0.0)) why = "--every wants a positive number of seconds";
                   return why;
               })
        .value("data", o.dataDir)
        .value("log", o.log)
        .flag("verbose", [&] { o.verbose = true; })
        .flag("watch", [&] { o.watch = true; });
    // Help and version return before the checks below, so a bare --help is not refused for having
    // nothing to write.
    switch (parser.parse(argc, argv)) {
        case cli::Parser::Outcome::Help: o.help = true; return true;
        case cli::Parser::Outcome::Version: o.version = true; return true;
        case cli::Parser::Outcome::Mistake: error = parser.mistake(); return false;
        case cli::Parser::Outcome::Go: break;
    }
    if (o.watch && (o.stills.empty() || !o.out.empty() || !o.sheet.empty())) {
        error = "--watch writes stills: give --still, and no --out or --sheet";
        return false;
    }
    if (o.out.empty() && o.stills.empty() && o.sheet.empty()) {
        error = "nothing to write: give --out, --still or --sheet";
        return false;
    }
    // Without --to the end is negative and this check is skipped. A range can pass here and still
    // hold no frame: 2.501 to 2.502 at 60 fps gives frame 151 as both first and end, which
    // Recorder::displayOpened refuses when a video is wanted.
    if (o.hasEnd() && o.to <= o.from) {
        error = "--to must be later than --from";
        return false;
    }
    return true;
}
