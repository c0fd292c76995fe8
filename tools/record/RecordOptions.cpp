#include "RecordOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "script/TimeScript.h"

namespace {

// Limits that keep every product below well inside 64-bit frame counts and image sizes: a
// 1000 fps capture of a ten-hour show is still only 3.6e7 frames, and an 8x display is
// 4096 x 3072.
constexpr int kMaxFps = 1000;
constexpr int kMaxScale = 8;
constexpr double kMaxSeconds = TimeScript::kMaxSeconds;  // the time script's bound

bool readSeconds(const char* option, const char* text, double& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0.0 ||
        v > kMaxSeconds) {
        error = std::string(option) + " wants seconds from 0 to 36000, got \"" + text + "\"";
        return false;
    }
    value = v;
    return true;
}

bool readWhole(const char* option, const char* text, int low, int high, int& value,
               std::string& error) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high) {
        error = std::string(option) + " wants a whole number from " + std::to_string(low) +
                " to " + std::to_string(high) + ", got \"" + text + "\"";
        return false;
    }
    value = int(v);
    return true;
}

}  // namespace

const char* recordUsage() {
    return "usage: vellatrox-record [--data DIR] [--fps N] [--scale N] [--from S] [--to S]\n"
           "                        [--out VIDEO] [--still T PNG]... [--sheet PNG [--every S]]\n"
           "  --out VIDEO    the show as video (H.264 + AAC for .mp4/.mkv/.mov) through ffmpeg;\n"
           "                 without ffmpeg, or for a .y4m name: VIDEO.y4m frames + VIDEO.wav audio\n"
           "  --fps N        frames per second of the stepped clock (default 60)\n"
           "  --scale N      enlarge the 512 x 384 display N times, nearest pixel (default 1)\n"
           "  --from S       first second written (earlier frames are still rendered)\n"
           "  --to S         stop at second S (default: the end of the show)\n"
           "  --still T PNG  the frame on screen at second T (may be given several times)\n"
           "  --sheet PNG    thumbnails of the show in a captioned grid\n"
           "  --every S      seconds between thumbnails (default 4)\n"
           "  --data DIR     run in the data tree DIR (default: the current folder)\n";
}

bool parseRecordOptions(int argc, char** argv, RecordOptions& o, std::string& error) {
    o = RecordOptions();
    static const char* const kKnown[] = {"--out",   "--fps",   "--scale", "--from", "--to",
                                         "--still", "--sheet", "--every", "--data"};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool known = false;
        for (const char* name : kKnown) known = known || std::strcmp(arg, name) == 0;
        if (!known) {
            error = std::strncmp(arg, "--", 2) == 0
                        ? std::string("unknown option \"") + arg + "\""
                        : std::string("unexpected argument \"") + arg + "\"";
            return false;
        }
        // Every option takes one value, except --still, which takes a time and a file name.
        int values = std::strcmp(arg, "--still") == 0 ? 2 : 1;
        if (i + values >= argc) {
            error = std::string(arg) + " needs " + (values == 2 ? "a time and a file name" : "a value");
            return false;
        }
        const char* v = argv[i + 1];
        bool ok = true;
        if (std::strcmp(arg, "--out") == 0) {
            o.out = v;
        } else if (std::strcmp(arg, "--fps") == 0) {
            ok = readWhole(arg, v, 1, kMaxFps, o.fps, error);
        } else if (std::strcmp(arg, "--scale") == 0) {
            ok = readWhole(arg, v, 1, kMaxScale, o.scale, error);
        } else if (std::strcmp(arg, "--from") == 0) {
            ok = readSeconds(arg, v, o.from, error);
        } else if (std::strcmp(arg, "--to") == 0) {
            ok = readSeconds(arg, v, o.to, error);
        } else if (std::strcmp(arg, "--still") == 0) {
            RecordOptions::Still still{0.0, argv[i + 2]};
            ok = readSeconds(arg, v, still.time, error);
            if (ok) o.stills.push_back(still);
        } else if (std::strcmp(arg, "--sheet") == 0) {
            o.sheet = v;
        } else if (std::strcmp(arg, "--every") == 0) {
            ok = readSeconds(arg, v, o.every, error);
            if (ok && !(o.every > 0.0)) {
                error = "--every wants a positive number of seconds";
                ok = false;
            }
        } else if (std::strcmp(arg, "--data") == 0) {
            o.dataDir = v;
        }
        if (!ok) return false;
        i += values;
    }

    if (o.out.empty() && o.stills.empty() && o.sheet.empty()) {
        error = "nothing to write: give --out, --still or --sheet";
        return false;
    }
    if (o.hasEnd() && o.to <= o.from) {
        error = "--to must be later than --from";
        return false;
    }
    return true;
}
