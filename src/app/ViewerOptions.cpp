/*
 * Turns the command line into one ViewerOptions value and holds the usage text that goes with it.
 * getopt_long walks argv against a table of long options, two strict readers check the numeric
 * values, and a bad value becomes a result that carries only an error message. Settings gather in
 * a single struct, so a later --window or --fullscreen overrides an earlier one, while help,
 * version or an error ends the walk at once. Conflicts between options are checked after the walk.
 * The walk runs on getopt's global variables, so two parses must not overlap.
 */
#include "app/ViewerOptions.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/Show.h"

namespace {

constexpr int kMaxScale = 16;

// Numbering starts at 256, above every character code, so these values cannot collide with 'h',
// 'V', ':' or '?' in the switch.
enum LongOnly { kWindow = 256, kFullscreen, kScale, kMute, kFrom, kPart, kLoop, kStatus, kControls, kData };

// The null flag pointers make getopt_long return the last column as its result; the all-zero row
// ends the table and must stay last.
const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"window", no_argument, nullptr, kWindow},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"scale", required_argument, nullptr, kScale},
    {"mute", no_argument, nullptr, kMute},
    {"from", required_argument, nullptr, kFrom},
    {"part", required_argument, nullptr, kPart},
    {"loop", no_argument, nullptr, kLoop},
    {"status", no_argument, nullptr, kStatus},
    {"controls", no_argument, nullptr, kControls},
    {"data", required_argument, nullptr, kData},
    {nullptr, 0, nullptr, 0},
};

// Takes the whole text or nothing: "3x" stops at the x and "" converts no digits, so both fail.
// errno is cleared first because strtol sets it on overflow but does not reset it on success. On
// failure `value` is left untouched.
bool readInteger(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// strtod also accepts "inf" and "nan", hence the isfinite test; without it "nan" would pass, as
// NaN < 0.0 is false.
bool readSeconds(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    value = v;
    return true;
}

// Starts from fresh defaults, so options read before the error are dropped.
ViewerOptions failed(std::string why) {
    ViewerOptions o;
    o.action = ViewerOptions::Action::Error;
    o.error = std::move(why);
    return o;
}

}  // namespace

const char* viewerUsage() {
    return "usage: vellatrox [OPTION]...\n"
           "Plays the show full screen with its music; any key ends it.\n"
           "\n"
           "  --fullscreen      full screen (the default)\n"
           "  --window          in a window\n"
           "  --scale N         the window N times 512 x 384 (default: the largest that fits)\n"
           "  --scale fit       the largest size that fits, in either mode, drawn sharp\n"
           "  --mute            no sound and no sound device needed; the events keep time\n"
           "  --from SECONDS    start that far into the show\n"
           "  --part N          start at part N (1-7, in show order)\n"
           "  --loop            start again after the end instead of waiting for a key\n"
           "  --status          show time, part, music position and frame rate below the picture\n"
           "  --controls        keys steer: Space pause, Left/Right one pattern, Page Up/Down\n"
           "                    previous/next part, F full screen, M mute, Escape or Q quit\n"
           "  --data DIR        the show's data folder (else VELLATROX_DATA, the current\n"
           "                    folder, or the installed data)\n"
           "  -h, --help        this text\n"
           "  --version         the program's version\n";
}

ViewerOptions parseViewerOptions(int argc, char* const* argv) {
    ViewerOptions o;
    bool haveFrom = false;
    // getopt keeps its place in globals: start afresh, and report nothing itself.
    optind = 0;
    opterr = 0;
    for (;;) {
        int longIndex = -1;
        // The leading ':' makes a missing value come back as ':' instead of '?', which gives it
        // its own message. Only -h has a short form: 'V' is not in this string, so -V ends up as
        // an unknown option.
        int c = getopt_long(argc, argv, ":h", kOptions, &longIndex);
        if (c == -1) break;
        switch (c) {
            case 'h': o.action = ViewerOptions::Action::Help; return o;
            case 'V': o.action = ViewerOptions::Action::Version; return o;
            case kWindow: o.window = true; break;
            case kFullscreen: o.window = false; break;
            case kScale: {
                long n = 0;
                // `scale` keeps an earlier number here: "--scale 3 --scale fit" yields scale 3
                // with fit set, so fit has to be looked at first.
                if (std::string(optarg) == "fit") {
                    o.fit = true;
                } else if (readInteger(optarg, 1, kMaxScale, n)) {
                    o.scale = int(n);
                    o.fit = false;
                } else {
                    return failed("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) +
                                  " or 'fit', not '" + optarg + "'");
                }
                break;
            }
            case kMute: o.mute = true; break;
            case kFrom:
                if (!readSeconds(optarg, o.from))
                    return failed(std::string("--from wants seconds (0 or more), not '") + optarg + "'");
                // Needed because "--from 0" leaves `from` at its default; the flag still lets
                // "--from 0 --part 2" be refused.
                haveFrom = true;
                break;
            case kPart: {
                long n = 0;
                if (!readInteger(optarg, 1, kShowParts, n))
                    return failed("--part wants a part from 1 to " + std::to_string(kShowParts) + ", not '" +
                                  optarg + "'");
                o.part = int(n);
                break;
            }
            case kLoop: o.loop = true; break;
            case kStatus: o.status = true; break;
            case kControls: o.controls = true; break;
            case kData:
                // An empty `data` means the usual search, so an empty folder name is refused
                // rather than taken as no option.
                if (!*optarg) return failed("--data wants a folder");
                o.data = optarg;
                break;
            case ':': return failed(std::string("option '") + argv[optind - 1] + "' needs a value");
            default: {
                // An unknown long option is in argv[optind - 1]; a short one in optopt.
                std::string name = optopt ? std::string("-") + char(optopt) : argv[optind - 1];
                return failed("unknown option '" + name + "'");
            }
        }
    }
    // Reached only once every option has parsed, so a bad option is reported ahead of a stray
    // argument.
    if (optind < argc) return failed(std::string("unexpected argument '") + argv[optind] + "'");
    if (haveFrom && o.part) return failed("give --from or --part, not both");
    return o;
}
