#pragma once
#include <cstdint>
#include <memory>

#include "app/ViewerClock.h"
#include "app/ViewerOptions.h"

class Demo;
class DemoRunner;
class DisplayDriver;
class ModuleRenderer;
class MusicPlayer;
class MutedMusic;
class SdlMusicPlayer;

// The program's live show: the show's own loop (DemoRunner's steps) with the viewer's options
// around it. With no option it plays as the show always plays: full screen, the intro, every
// part, any key ends it, and after the end it waits for a key.
//
// Starting later (--from, --part) and the seek keys rebuild the show and replay it from the
// start up to the time without showing it: the timeline and every event are taken through,
// and the frames of the parts on screen at that time are drawn, so the picture is the one a
// capture shows there. Then the music goes to the same time and the live clock runs on.
class Viewer {
public:
    Viewer(const ViewerOptions& options, DisplayDriver& display);
    ~Viewer();

    // Plays until the show ends (and a key is pressed) or the viewer quits. Throws
    // StopRequested once SIGINT or SIGTERM asked the program to stop, after letting the music
    // and the display go.
    void run();

private:
    void play();
    // Goes to a time: forward from the show under way, or (back, or from the start) through a
    // rebuilt show.
    void seekTo(double seconds, bool forwardFromHere = false);
    // The time at which a part first draws alone (its second frame there: the loop tests an end
    // with the read before, so the first frame at a part's start may still be the transition).
    double aloneStart(int part) const;
    void restartShow();
    double showEnd() const;
    double partStart(int part) const;
    // Handles the keys waiting; false when the viewer quits.
    bool handleKeys();
    void togglePause();
    void drawStatus();
    double patternStart(int order);

    ViewerOptions options_;
    DisplayDriver& display_;
    ViewerClock clock_;
    std::unique_ptr<SdlMusicPlayer> sound_;
    std::unique_ptr<MutedMusic> muted_;
    MusicPlayer* music_ = nullptr;
    std::unique_ptr<DemoRunner> runner_;
    std::unique_ptr<ModuleRenderer> song_;  // for the times of patterns
    Demo* demo_ = nullptr;
    bool fullscreen_ = true;
    bool fresh_ = true;  // the show has drawn nothing since it was built

    // Frames per second over the last second, for the status line.
    int64_t fpsStartMs_ = 0;
    int framesSince_ = 0;
    int fps_ = 0;
};
