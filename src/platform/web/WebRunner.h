#pragma once
#include <cstdint>

#include "runtime/DemoRunner.h"

class Clock;
class Demo;
class MusicPlayer;
class OutputDriver;

// Runs a Demo one frame per call, for a page whose browser calls back once per display frame.
// The timeline is the native runner's own (DemoRunner's prepare, frameDue and drawFrame): the
// intro, each part until its end time, its outgoing transition once that has started, the
// music events for the part; this adds only what the native loop does around those steps (no
// key is read during the intro, a key stops the show, after the last part the music stops).
class WebRunner {
public:
    // What the last frame drew.
    enum Drawn : int { kNothing = -2, kIntro = -1 };  // part i is i, transition i is kTransition + i
    static constexpr int kTransition = 100;

    WebRunner(OutputDriver* display, MusicPlayer* music);

    // Loads the music and the time script, opens the display and initialises the show (a file
    // missing or damaged throws FatalError naming every one, as natively), then starts the
    // music and the clock (clock is the show's time, not owned).
    void begin(Demo* demo, const char* timeScriptPath, const char* musicPath, Clock* clock);
    // Draws and shows one frame; false, without drawing, once the show is over.
    bool frame();

    // Where the music position comes from from now on (the stepped player, then the live one).
    void useMusic(MusicPlayer* music) { runner_.music = music; }

    // Ends the show now, as a key does (the intro included).
    void stop() {
        if (over_ || !begun_) return;
        byKey_ = true;
        end();
    }
    // The native runner underneath, for a seek: adopt a new show, replay to a time.
    DemoRunner& core() { return runner_; }

    bool over() const { return over_; }
    bool stoppedByKey() const { return byKey_; }
    int drawn() const { return drawn_; }
    float time() const { return runner_.time(); }

private:
    void end();

    DemoRunner runner_;
    bool begun_ = false;
    int drawn_ = kNothing;
    bool over_ = false;
    bool byKey_ = false;
};
