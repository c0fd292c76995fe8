#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/Show.h"
#include "app/Timeline.h"
#include "app/TimelineStrip.h"
#include "app/ViewerClock.h"
#include "app/ViewerOptions.h"

class Demo;
class DemoRunner;
class DisplayDriver;
class FrameLog;
class LiveReload;
class ModuleRenderer;
class MusicPlayer;
class MutedMusic;
class SdlMusicPlayer;
class SongPositions;

// The program's live show: the show's own loop (DemoRunner's steps) with the viewer's options
// around it. With no option it plays as the show always plays: full screen, the intro, every
// part, any key ends it, and after the end it waits for a key.
//
// Starting later (--from, --part) and the seek keys rebuild the show and replay it from the
// start up to the time without showing it: the timeline and every event are taken through,
// and the frames of the parts on screen at that time are drawn, so the picture is the one a
// capture shows there. Then the music goes to the same time and the live clock runs on.
//
// With --watch an edit of the data folder rebuilds the show the same way and goes on at the
// time it was at (ViewerWatch.cpp); an edit that does not load leaves the show as it was.
class Viewer {
public:
    Viewer(const ViewerOptions& options, DisplayDriver& display);
    ~Viewer();

    // Plays until the show ends (and a key is pressed) or the viewer quits. Throws
    // StopRequested once SIGINT or SIGTERM asked the program to stop, after letting the music
    // and the display go.
    void run();

    // Where the screenshot key writes its pictures (the folder the program was started in;
    // empty: the home folder).
    void setScreenshotFolder(const std::string& folder) { shotFolder_ = folder; }

    // Reads the timeline's spans and events again out of the show as it stands and the music
    // file (after the show was rebuilt from changed data) and redraws its strip.
    void rebuildTimeline();

    // The lines the help key shows above the frame.
    static constexpr int kHelpLines = 2;
    static const char* const kHelp[kHelpLines];

private:
    void play();
    // Goes to a time: forward from the show under way, or (back, or from the start) through a
    // rebuilt show; with quickly, by the coarse replay over the song's positions measured
    // before (ShowReplay.h), for a show just rebuilt.
    void seekTo(double seconds, bool forwardFromHere = false, SongPositions* quickly = nullptr);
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
    // The timeline strip under the status line, while it is shown; clears its rows otherwise.
    void drawTimeline();
    // The first display row of the strip.
    int timelineTop() const;
    // A click on the strip seeks to the time under it.
    void handleClick(int x, int y);
    // Shift+Left/Right: to the previous or next sync event.
    void seekToEvent(bool next);
    // The band above the frame: a notice until its time is up, else the key help while it is
    // asked for, else what the last edit that did not load got wrong, else black.
    void drawTopBand();
    // Shows a line above the frame for a few seconds (and on standard error).
    void notify(const std::string& text);
    // Writes the frame on screen as a PNG named by the show time.
    void saveScreenshot();
    // After a change to what the bands show: redraw them, and the screen when the show is
    // not drawing frames (paused).
    void redrawBands();
    double patternStart(int order);
    // --watch: starts the watch on the data folder (the current folder).
    void startWatching();
    // --watch: rebuilds the show after a change to its files and goes on at the same time, or
    // keeps the show under way when the new data does not load (ViewerWatch.cpp).
    void reloadData();
    // The song's positions for the replay after a reload, measured again when the song changes.
    void measureSong();

    ViewerOptions options_;
    DisplayDriver& display_;
    ViewerClock clock_;
    std::unique_ptr<SdlMusicPlayer> sound_;
    std::unique_ptr<MutedMusic> muted_;
    MusicPlayer* music_ = nullptr;
    std::unique_ptr<DemoRunner> runner_;
    std::unique_ptr<ModuleRenderer> song_;  // for the times of patterns
    OwnedShow demo_;
    bool fullscreen_ = true;
    bool fresh_ = true;  // the show has drawn nothing since it was built
    bool mutedFallback_ = false;  // no sound device and no terminal to say so on: muted
    bool help_ = false;
    std::string notice_;
    int64_t noticeUntilMs_ = 0;
    bool topBandDirty_ = false;  // the band holds text that must be cleared
    std::string shotFolder_;
    Timeline timeline_;
    TimelineStrip strip_;
    bool timelineShown_ = false;
    bool timelineDirty_ = false;  // the strip's rows hold a strip that must be cleared
    std::unique_ptr<LiveReload> live_;
    std::unique_ptr<SongPositions> songPositions_;  // for the replay after a reload
    std::string problem_;  // what the last edit that did not load got wrong, shown until one loads
    std::unique_ptr<FrameLog> frameLog_;

    // Frames per second over the last second, for the status line.
    int64_t fpsStartMs_ = 0;
    int framesSince_ = 0;
    int fps_ = 0;
};
