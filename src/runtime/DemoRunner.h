#pragma once
#include <cstdint>
#include <string>

#include "core/Bitmap.h"

class Demo;
class DemoPart;
class MusicPlayer;
class OutputDriver;

// Runs a Demo against a display and a soundtrack: loads, initialises, starts the music and
// the clock, plays the intro and the parts in one loop, and ends the show.
//
// The display and the music player stay owned by the caller; run() does not destroy either,
// so the caller can release them after a natural end and after a key press alike.
class DemoRunner {
public:
    DemoRunner(OutputDriver* display, MusicPlayer* music);

    // Throws StopRequested (core/StopRequest.h) when SIGINT or SIGTERM asked the program to
    // stop, at the next load step or frame, after closing the display and the music.
    void run(Demo* demo, const char* timeScriptPath, const char* musicPath);

    OutputDriver* display;
    MusicPlayer* music;
    // The music position seen on the last frame that checked for events.
    int32_t lastOrder = 0;
    int32_t lastRow = 0;
    // Where the final console key is read (standard input); a test points it at a descriptor
    // that is not a terminal so the run ends without waiting.
    int consoleInput = 0;
    // When set, a standard output that could not be written (a full disk, a closed pipe) makes
    // run() throw FatalError at the end of the show, so that the exit status says so.
    bool checkStandardOutput = true;

    // Flushes standard output, keeping the reason of the first flush that failed.
    static void flushStandardOutput();
    // True with the reason when standard output, flushed now, has failed a write.
    static bool standardOutputFailed(std::string& why);

private:
    void play(Demo* demo, const char* timeScriptPath, const char* musicPath);
    // Opens the display for the demo's frame size and returns the bitmap frames are drawn to.
    Bitmap* openDisplay(const Demo& demo);
    // Looks the music position up in the part's table when it has moved since the last look.
    void deliverEvents(DemoPart* part);
    void endShow();

    Bitmap letterboxView_;  // the frame inside a taller display, when the show letterboxes
};
