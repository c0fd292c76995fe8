#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/Bitmap.h"

class Demo;
class DemoPart;
class FrameClock;
class MusicPlayer;
class OutputDriver;

// Runs a Demo against a display and a soundtrack: loads, initialises, starts the music and
// the clock, plays the intro and the parts in one loop, and ends the show.
//
// The display and the music player stay owned by the caller; run() does not destroy either,
// so the caller can release them after a natural end and after a key press alike.
//
// run() is built from steps a viewer can drive itself: prepare, then frameDue / drawFrame for
// every frame, and replay to reach a later time without showing what lies before it.
class DemoRunner {
public:
    DemoRunner(OutputDriver* display, MusicPlayer* music);

    // Throws StopRequested (core/StopRequest.h) when SIGINT or SIGTERM asked the program to
    // stop, at the next load step or frame, after closing the display and the music.
    void run(Demo* demo, const char* timeScriptPath, const char* musicPath);

    // Loads the music and the time script, opens the display and initialises everything; the
    // frame the show draws into is frame() from here on. A file reported missing or damaged
    // (core/DataDamage.h) throws FatalError at the end of its load step: after the music and
    // the time script, before the display opens, or after every part has loaded.
    void prepare(Demo* demo, const char* timeScriptPath, const char* musicPath);
    // Puts another show in the prepared one's place on the same display (its time script read
    // and everything initialised) and starts it again from the intro; lastOrder and lastRow
    // go back to 0. The clock is not started: that is startClock's business.
    void adopt(Demo* demo, const char* timeScriptPath);
    // Starts the demo's clock (demo->createTimer) and reads it once: the loop begins here.
    void startClock();

    // Whether the show has another frame to draw, judged with the time read on the previous
    // frame; moves on past every part whose end that time has reached.
    bool frameDue();
    // Draws one frame for the time now on the clock: the intro, the outgoing transition, or the
    // part alone after its events. Call only when frameDue() is true.
    void drawFrame();
    // Replays the show on a stepped clock without showing it: every frame from the clock's
    // present one up to and including the frame whose time is at or before `until` is taken
    // through the timeline. After each frame the clock steps on and `follow` is told the new
    // time, so positions (the player whose order and row the events come from) can catch up.
    // A frame is drawn only when it involves a part that draws at `until` (alone, in its
    // transition or in the intro); the other frames only deliver their events. Returns the
    // frames replayed; the last one drawn is left in frame().
    int64_t replay(FrameClock& clock, MusicPlayer& positions, const std::function<void(double)>& follow,
                   double until);

    // The show position: -1 while the intro draws, then the part whose time it is (partCount
    // once the show is over).
    int part() const { return part_; }
    // The time read for the last frame drawn.
    float time() const { return t_; }
    // True when the last frame drawn was a transition between part() and the next part.
    bool inTransition() const { return inTransition_; }
    Bitmap* frame() const { return frame_; }
    Demo* demo() const { return demo_; }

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

    // The natural end: stops and releases the music, waits for a key on the display (idling
    // between looks), closes it, prints the closing line and waits for a console key.
    void endShow();

private:
    void play(Demo* demo, const char* timeScriptPath, const char* musicPath);
    // Opens the display for the demo's frame size and returns the bitmap frames are drawn to.
    Bitmap* openDisplay(const Demo& demo);
    // Looks the music position up in the part's table when it has moved since the last look.
    void deliverEvents(DemoPart* part);
    // What a frame at time t draws, without drawing it: the part index (-1 for the intro, or
    // partCount past the end) reached from `from`, and whether its transition draws.
    int partAt(int from, float t, bool& transition) const;
    // The part that draws a frame at time t, given the part whose end the last frame had not
    // reached: the next one once t reaches that end (except for the last part).
    int partDrawing(int part, float t) const;

    Bitmap letterboxView_;  // the frame inside a taller display, when the show letterboxes
    Demo* demo_ = nullptr;
    Bitmap* frame_ = nullptr;
    int part_ = -1;
    float t_ = 0.0f;
    bool inTransition_ = false;
};
