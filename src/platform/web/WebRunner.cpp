/*
 * Steps a DemoRunner once per call: begin prepares and starts it, frame checks for the end and for
 * a key before drawing, and end stops the music and sets over_, after which frame returns false
 * until begin runs again.
 */
#include "platform/web/WebRunner.h"

#include "runtime/Demo.h"
#include "runtime/MusicPlayer.h"
#include "runtime/OutputDriver.h"

WebRunner::WebRunner(OutputDriver* display, MusicPlayer* music) : runner_(display, music) {}

void WebRunner::begin(Demo* demo, const char* timeScriptPath, const char* musicPath, Clock* clock) {
    runner_.prepare(demo, timeScriptPath, musicPath);
    runner_.music->play();
    demo->useClock(clock);
    runner_.startClock();
    begun_ = true;
    over_ = false;
    byKey_ = false;
    drawn_ = kNothing;
}

bool WebRunner::frame() {
    if (over_ || !begun_) return false;
    if (!runner_.frameDue()) {
        end();
        return false;
    }
    // Keys are not looked at while the intro draws: one pressed then ends the show on the
    // first frame after it.
    if (runner_.part() >= 0 && runner_.display->keyPressed()) {
        byKey_ = true;
        end();
        return false;
    }
    runner_.drawFrame();
    const int part = runner_.part();
    // With part 3 on screen this is 3, or 103 while its transition runs; a negative part counts as
    // the intro.
    drawn_ = part < 0 ? kIntro : runner_.inTransition() ? kTransition + part : part;
    runner_.display->show();
    return true;
}

void WebRunner::end() {
    over_ = true;
    drawn_ = kNothing;
    runner_.music->stop();
    runner_.music->release();
}
