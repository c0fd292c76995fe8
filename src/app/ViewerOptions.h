#pragma once
#include <string>

// How the viewer asked to watch the show: the program's command line.
struct ViewerOptions {
    enum class Action { Play, Help, Version, Error };
    Action action = Action::Play;
    std::string error;  // Action::Error: what was wrong, without the program's name

    bool window = false;  // false: full screen (the default)
    int scale = 0;        // the window in whole times 512 x 384; 0: the largest that fits
    bool fit = false;     // the largest size that fits, sharp, in either mode
    bool mute = false;
    double from = 0.0;  // seconds into the show to start at
    int part = 0;       // 1-7: start at that part in show order (--part takes its name too); 0: not asked
    bool loop = false;
    bool status = false;
    bool controls = false;
    bool timeline = false;  // the timeline strip in the lower bar from the start (implies controls)
    bool watch = false;  // rebuild the show when its data files change (keys steer too)
    std::string data;  // --data DIR; empty: the usual search
};

// Reads argv as every program of the show reads its command line (core/CommandLine). Never
// prints and never exits: the caller reports.
ViewerOptions parseViewerOptions(int argc, char** argv);

// The part --part names: 1-7, or a part's name (any case, a unique beginning will do,
// "environment-object" for "environment object"); 0 when it names none.
int partNamed(const char* text);

// The usage text, ending with a newline.
const char* viewerUsage();
