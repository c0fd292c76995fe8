/*
 * Turns the viewer's command line into a ViewerOptions value and supplies the usage text.
 * parseViewerOptions registers handlers that write into one options object, runs the parser over
 * argv, then maps its outcome to an action. A value handler returns an empty string to accept its
 * text or a message to refuse it. Part names go through partNamed, which has its own matching
 * rules and also accepts numbers.
 */
#include "app/ViewerOptions.h"

#include <cctype>

#include "app/Show.h"
#include "core/CommandLine.h"

namespace {

constexpr int kMaxScale = 16;
constexpr double kMaxSeconds = 36000.0;  // as far as the time script's times go

// Starts from a fresh ViewerOptions, so options gathered before a help, version or error outcome
// are not carried along.
ViewerOptions answer(ViewerOptions::Action action, std::string why) {
    ViewerOptions o;
    o.action = action;
    o.error = std::move(why);
    return o;
}

// Equal ignoring case, with '-' and '_' standing for a space.
bool sameLetter(char a, char b) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    auto fold = [](char c) { return c == '-' || c == '_' ? ' ' : char(std::tolower((unsigned char)c)); };
    return fold(a) == fold(b);
}

}  // namespace

int partNamed(const char* text) {
    long n = 0;
    // A number outside 1 to kShowParts is not refused here; it goes on to be compared as a name.
    if (cli::readWhole("--part", text, 1, kShowParts, n).empty()) return int(n);
    const std::string given = text;
    if (given.empty()) return 0;
    int found = 0, count = 0;
    for (int i = 0; i < kShowParts; ++i) {
        const std::string name = kShowPartNames[i];
        // A text longer than the name cannot be its beginning, and skipping it keeps name[k] in
        // range below.
        if (given.size() > name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < given.size() && same; ++k) same = sameLetter(given[k], name[k]);
        if (!same) continue;
        if (given.size() == name.size()) return i + 1;  // a whole name wins over a beginning
        found = i + 1;
        ++count;
    }
    // An ambiguous beginning names nothing. With the names in the usage text, "cra" gives 2 for
    // crater, but "cr" also fits credits, so count is 2 and the result is 0.
    return count == 1 ? found : 0;
}

// The part numbers and names are typed out here, while the --part error is built from
// kShowPartNames, so a change to the part list has to be made in this text too.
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
           "  --part N|NAME     start at part N (1-7, in show order) or the part of that name:\n"
           "                    title, crater, particles, greetings, credits,\n"
           "                    environment-object, ending\n"
           "  --loop            start again after the end instead of waiting for a key\n"
           "  --status          show time, part, music position and frame rate below the picture\n"
           "  --controls        keys steer: Space pause, Left/Right one pattern, Page Up/Down\n"
           "                    previous/next part, F full screen, M mute, T timeline,\n"
           "                    Escape or Q quit\n"
           "  --timeline        start with the timeline in the lower bar: parts, transitions,\n"
           "                    sync events and the time; a click there or Shift+Left/Right\n"
           "                    (previous/next event) seeks (implies --controls)\n"
           "  --watch           rebuild the show when a file in the data folder changes and\n"
           "                    go on at the same time (implies --controls); an edit that\n"
           "                    does not load is named and the show plays on as it was\n"
           "  --data DIR        the show's data folder (else VELLATROX_DATA, the current\n"
           "                    folder, or the installed data)\n"
           "  -h, --help        this text\n"
           "  --version         the program's version\n";
}

ViewerOptions parseViewerOptions(int argc, char** argv) {
    ViewerOptions o;
    bool haveFrom = false;
    cli::Parser parser;
    // This and the next flag write the same field, so the handler that runs last decides.
    parser.flag("window", [&] { o.window = true; })
        .flag("fullscreen", [&] { o.window = false; })
        .value("scale",
               [&](const char* v) -> std::string {
                   if (std::string(v) == "fit") {
                       // A number set earlier stays in scale, so fit can be true beside a nonzero
                       // scale.
                       o.fit = true;
                       return "";
                   }
                   long n = 0;
                   // The reader's own message is dropped for one that also mentions "fit".
                   if (!cli::readWhole("--scale", v, 1, kMaxScale, n).empty())
                       return "--scale wants a whole number from 1 to " + std::to_string(kMaxScale) +
                              " or \"fit\", got \"" + v + "\"";
                   o.scale = int(n);
                   o.fit = false;
                   return "";
               })
        .flag("mute", [&] { o.mute = true; })
        .value("from",
               [&](const char* v) {
                   // A separate flag is needed because --from 0 leaves o.from equal to its
                   // default.
                   haveFrom = true;
                   return cli::readSeconds("--from", v, kMaxSeconds, o.from);
               })
        .value("part",
               [&](const char* v) -> std::string {
                   o.part = partNamed(v);
                   if (o.part) return "";
                   std::string names;
                   for (int i = 0; i < kShowParts; ++i) names += std::string(i ? ", " : "") + kShowPartNames[i];
                   return "--part wants a part from 1 to " + std::to_string(kShowParts) + " or a name (" + names +
                          "), got \"" + v + "\"";
               })
        .flag("loop", [&] { o.loop = true; })
        .flag("status", [&] { o.status = true; })
        .flag("controls", [&] { o.controls = true; })
        .flag("timeline", [&] {
            o.timeline = true;
            // No handler clears controls, so the implied setting holds wherever the option stands.
            o.controls = true;
        })
        .flag("watch", [&] {
            o.watch = true;
            o.controls = true;
        })
        .value("data", [&](const char* v) -> std::string {
            // An empty folder is refused because empty data stands for the usual search.
            if (!*v) return "--data wants a folder, got \"\"";
            o.data = v;
            return "";
        });
    switch (parser.parse(argc, argv)) {
        case cli::Parser::Outcome::Help: return answer(ViewerOptions::Action::Help, "");
        case cli::Parser::Outcome::Version: return answer(ViewerOptions::Action::Version, "");
        case cli::Parser::Outcome::Mistake: return answer(ViewerOptions::Action::Error, parser.mistake());
        case cli::Parser::Outcome::Go: break;
    }
    // Checked after parsing, so the order of the two options does not matter; --from 0 --part 2 is
    // refused as well.
    if (haveFrom && o.part) return answer(ViewerOptions::Action::Error, "give --from or --part, not both");
    return o;
}
