/*
 * Turns the command line into a RecordOptions, or into one error message for the caller to print.
 * getopt_long hands over the arguments in order, the two number readers check text and range, and
 * rules that span several options wait until the loop is over, so the order of the options does
 * not matter to them. Parsing stops at the first error, and what o holds by then is incomplete.
 */
#include "RecordOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "script/TimeScript.h"

namespace {

// Limits that keep every product below well inside 64-bit frame counts and image sizes: a
// 1000 fps capture of a ten-hour show is still only 3.6e7 frames, and an 8x display is
// 4096 x 3072.
constexpr int kMaxFps = 1000;
constexpr int kMaxScale = 8;
constexpr double kMaxSeconds = TimeScript::kMaxSeconds;  // the time script's bound

// Takes the text only if strtod used all of it: end == text catches an empty string, *end catches
// a tail as in "2.5s", and errno catches overflow. strtod also reads "nan" and "inf", hence
// isfinite. value is left alone on failure. The bound in the message is written out, not derived
// from kMaxSeconds.
bool readSeconds(const char* option, const char* text, double& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0.0 || v > kMaxSeconds) {
        error = std::string(option) + " wants seconds from 0 to 36000, got \"" + text + "\"";
        return false;
    }
    value = v;
    return true;
}

// Both bounds are inclusive. The range is checked on the long, before the cast to int could cut
// it: "60" passes for --fps, "60fps" stops at the f and "0" is too low.
bool readWhole(const char* option, const char* text, int low, int high, int& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high) {
        error = std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", got \"" + text + "\"";
        return false;
    }
    value = int(v);
    return true;
}

}  // namespace

const char* recordUsage() {
    return "usage: vellatrox-record [--data DIR] [--fps N] [--scale N] [--from S] [--to S]\n"
           "                        [--out VIDEO] [--still T PNG]... [--sheet PNG [--every S]]\n"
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
           "                 video; none for stills and sheets alone)\n"
           "  --verbose      the show's trace lines on standard output instead\n"
           "  -h, --help     this text\n"
           "  --version      the version\n";
}

namespace {
// Starting at 256 keeps these codes clear of the characters getopt_long returns itself, such as
// 'h', ':' and '?', and of the 1 that marks a plain argument.
enum { kOut = 256, kFps, kScale, kFrom, kTo, kStill, kSheet, kEvery, kData, kLog, kVerbose, kVersion };
}

// Returns true with o filled in, or false with error set. A true result with help or version set
// has skipped the checks at the end, so the caller must look at those two first.
bool parseRecordOptions(int argc, char** argv, RecordOptions& o, std::string& error) {
    // Back to the defaults, so stills from an earlier parse into the same object do not pile up.
    o = RecordOptions();
    static const struct option kOptions[] = {
        {"out", required_argument, nullptr, kOut},     {"fps", required_argument, nullptr, kFps},
        {"scale", required_argument, nullptr, kScale}, {"from", required_argument, nullptr, kFrom},
        {"to", required_argument, nullptr, kTo},       {"still", required_argument, nullptr, kStill},
        {"sheet", required_argument, nullptr, kSheet}, {"every", required_argument, nullptr, kEvery},
        {"data", required_argument, nullptr, kData},   {"log", required_argument, nullptr, kLog},
        {"verbose", no_argument, nullptr, kVerbose},   {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},   {nullptr, 0, nullptr, 0},
    };
    // getopt_long keeps its place in global variables, and a second parse in one process must not
    // carry on from the first.
    cli::resetOptions();
    // "-" first: arguments are returned in order, never reordered, so that --still can take
    // the argument after its time as its file name.
    for (int c; (c = getopt_long(argc, argv, "-:h", kOptions, nullptr)) != -1;) {
        const char* v = optarg;
        bool ok = true;
        switch (c) {
            // The leading "-" in the option string makes getopt_long return a plain argument as
            // code 1, with its text in optarg.
            case 1: error = std::string("unexpected argument \"") + v + "\""; return false;
            case kOut: o.out = v; break;
            case kFps: ok = readWhole("--fps", v, 1, kMaxFps, o.fps, error); break;
            case kScale: ok = readWhole("--scale", v, 1, kMaxScale, o.scale, error); break;
            case kFrom: ok = readSeconds("--from", v, o.from, error); break;
            case kTo: ok = readSeconds("--to", v, o.to, error); break;
            case kStill: {
                // For "--still 2.5 a.png", v is "2.5" and optind already points at "a.png". Taking
                // that argument here and stepping optind past it keeps the loop from reporting it
                // as unexpected. It is taken whatever it looks like, even with a leading dash.
                if (optind >= argc) {
                    error = "--still needs a time and a file name";
                    return false;
                }
                RecordOptions::Still still{0.0, argv[optind++]};
                ok = readSeconds("--still", v, still.time, error);
                if (ok) o.stills.push_back(still);
                break;
            }
            case kSheet: o.sheet = v; break;
            case kEvery:
                ok = readSeconds("--every", v, o.every, error);
                // readSeconds lets 0 through, as --from needs, but an interval has to be above it.
                if (ok && !(o.every > 0.0)) {
                    error = "--every wants a positive number of seconds";
                    ok = false;
                }
                break;
            case kData: o.dataDir = v; break;
            case kLog: o.log = v; break;
            case kVerbose: o.verbose = true; break;
            // Leaves at once, so help works without any output named, and the arguments after it
            // are not read.
            case 'h': o.help = true; return true;
            case kVersion: o.version = true; return true;
            default:
                error = cli::optionError(c, argv, kOptions);
                // The ":" in the option string makes a missing value come back as ':' instead of
                // '?'. The general wording would mention one value, while --still takes two.
                if (c == ':' && error == "--still needs a value")
                    error = "--still needs a time and a file name";
                return false;
        }
        if (!ok) return false;
    }
    if (optind < argc) {  // after "--"
        error = std::string("unexpected argument \"") + argv[optind] + "\"";
        return false;
    }

    // An empty name, as in --out "", counts as not given.
    if (o.out.empty() && o.stills.empty() && o.sheet.empty()) {
        error = "nothing to write: give --out, --still or --sheet";
        return false;
    }
    // Equal times are refused too: from 5 to 5 there is nothing to write.
    if (o.hasEnd() && o.to <= o.from) {
        error = "--to must be later than --from";
        return false;
    }
    return true;
}
