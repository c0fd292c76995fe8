// The viewer's side of --watch: a change to the data folder rebuilds the show and the viewer
// goes on at the same show time, paused or muted as it was.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/FrameLog.h"
#include "app/LiveReload.h"
#include "app/MutedMusic.h"
#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/SongPositions.h"
#include "app/Viewer.h"
#include "core/MonotonicTime.h"
#include "platform/FolderWatch.h"
#include "platform/SdlMusicPlayer.h"
#include "runtime/MusicPlayer.h"

void Viewer::startWatching() {
    std::string error;
    std::unique_ptr<FolderWatch> watch = watchFolderTree(".", error);
    if (!watch) {
        std::fprintf(stderr, "vellatrox: --watch: %s; the show plays without watching\n", error.c_str());
        return;
    }
    live_ = std::make_unique<LiveReload>(std::move(watch));
    measureSong();
}

void Viewer::measureSong() {
    songPositions_ = std::make_unique<SongPositions>();
    // A little past the end: a time script edited to end later still finds its positions.
    if (!songPositions_->measure(kMusicPath, kReplayFps, showEnd() + 60.0)) songPositions_.reset();
}

void Viewer::reloadData() {
    const int64_t began = monotonicMilliseconds();
    const double at = std::max(0.0, clock_.seconds());
    const bool music = live_->musicChanged();

    // Everything is checked before anything is replaced: a player that fails to load ends the
    // program, and a show half rebuilt would not play.
    LoadProblem problem;
    bool ok = !music || musicLoads(kMusicPath, problem);
    ok = ok && rebuildShow(*runner_, demo_, options_.window, problem);
    if (!ok) {
        problem_ = problem.summary();
        for (const std::string& report : problem.reports) std::fprintf(stderr, "vellatrox: %s\n", report.c_str());
        std::fprintf(stderr, "vellatrox: the edit does not load; the show plays on as it was\n");
        if (frameLog_) frameLog_->note("kept " + problem_);
        notice_.clear();  // what went wrong shows at once, over an earlier notice
        redrawBands();
        return;
    }

    if (music) {
        song_.reset();  // the pattern times come from the new module
        if (sound_) sound_->pause();  // no note of the new song's start is heard before the seek
        music_->load(kMusicPath);
        if (muted_) muted_->play();
        measureSong();
    }
    const bool hadProblem = !problem_.empty();
    problem_.clear();
    if (hadProblem) redrawBands();
    rebuildTimeline();  // the strip shows the new show's parts and events
    fresh_ = true;  // the runner holds the new show, from its start
    seekTo(at, false, songPositions_.get());
    const int64_t took = monotonicMilliseconds() - began;
    if (frameLog_) frameLog_->note("reloaded " + std::to_string(took) + " ms");
    notify("reloaded in " + std::to_string(took) + " ms");
}
