#pragma once
#include <cstdint>

#include "core/Bitmap.h"

class Clock;
class Demo;
class MusicPlayer;
class OutputDriver;

// Runs a Demo one frame per call, for a page whose browser calls back once per display frame:
// the same timeline as the native runner's loop (the intro, then each part until its end time,
// its outgoing transition once that has started, music events for the part on every other
// frame), and the same end (a key stops the show; after the last part the music stops).
class WebRunner {
public:
    // What the last frame drew.
    enum Drawn : int { kNothing = -2, kIntro = -1 };  // part i is i, transition i is 100 + i

    WebRunner(OutputDriver* display, MusicPlayer* music);

    // Reads the time script, opens the display, initialises the show, starts the music and
    // the clock (clock is the show's time, not owned).
    void begin(Demo* demo, const char* timeScriptPath, Clock* clock);
    // Draws and shows one frame; false, without drawing, once the show is over.
    bool frame();

    // Where the music position comes from from now on (the stepped player, then the live one).
    void useMusic(MusicPlayer* music) { music_ = music; }

    bool over() const { return over_; }
    bool stoppedByKey() const { return byKey_; }
    int drawn() const { return drawn_; }
    float time() const { return t_; }
    int32_t lastOrder = 0;
    int32_t lastRow = 0;

private:
    Bitmap* openDisplay();
    void deliverEvents(int part);
    void end();

    OutputDriver* display_;
    MusicPlayer* music_;
    Demo* demo_ = nullptr;
    Bitmap* frame_ = nullptr;
    Bitmap letterboxView_;
    float t_ = 0.0f;
    bool inIntro_ = false;
    int part_ = 0;
    int drawn_ = kNothing;
    bool over_ = false;
    bool byKey_ = false;
};
