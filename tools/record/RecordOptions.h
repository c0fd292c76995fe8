#pragma once
#include <string>
#include <vector>

// What one run of vellatrox-record is asked to write. Times are seconds of show time.
struct RecordOptions {
    struct Still {
        double time;
        std::string path;
    };

    std::string out;  // video file; empty: no video
    int fps = 60;     // the stepped clock's rate: frame n shows time n / fps
    int scale = 1;    // whole-pixel enlargement of the 512 x 384 display, nearest sampling
    double from = 0.0;
    double to = -1.0;  // negative: up to the show's own end
    std::vector<Still> stills;
    std::string sheet;     // contact sheet PNG; empty: none
    double every = 4.0;    // seconds between contact sheet thumbnails
    std::string dataDir;   // folder to run in; empty: found as every program finds it
    bool verbose = false;  // the show's trace lines on standard output
    bool watch = false;    // write the stills again whenever the data folder changes, until a signal
    std::string log;       // the trace lines into this file; empty: beside the video, if any
    bool help = false;     // --help: print the usage, capture nothing
    bool version = false;  // --version: print the version, capture nothing

    bool hasEnd() const { return to >= 0.0; }
};

// Reads the command line (argv[0] is the program) as every program reads it: --opt value and
// --opt=value, "--" ends the options (the tool takes no other arguments). On a mistake returns
// false with a message that names the option and what is wrong with its value. With --help or
// --version it returns true at once with that flag set.
bool parseRecordOptions(int argc, char** argv, RecordOptions& options, std::string& error);

// The usage text, one option per line.
const char* recordUsage();
