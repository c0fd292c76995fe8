#include "app/Viewer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/FrameLog.h"
#include "app/LiveReload.h"
#include "app/MutedMusic.h"
#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/SongPositions.h"
#include "app/StatusLine.h"
#include "core/FatalError.h"
#include "core/MonotonicTime.h"
#include "core/StopRequest.h"
#include "image/PngWriter.h"
#include "platform/DisplayDriver.h"
#include "platform/ModuleRenderer.h"
#include "platform/PtcKey.h"
#include "platform/SdlMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"
#include "runtime/Transition.h"

namespace {

// The rows of the black bars next to the frame that the viewer writes its lines into.
constexpr int kTextBandRows = 16;
constexpr uint32_t kTextColour = 0x00A0A0A0u;
constexpr int kTextLeft = 8;
constexpr int64_t kNoticeMs = 8000;

// Started from a desktop menu (or by a service) nothing shows what goes to standard error.
bool hasTerminal() { return ::isatty(0) || ::isatty(1) || ::isatty(2); }

}  // namespace

const char* const Viewer::kHelp[kHelpLines] = {
    "SPACE PAUSE   LEFT/RIGHT PATTERN   SHIFT+LEFT/RIGHT EVENT   PGUP/PGDN PART",
    "F FULL SCREEN   M MUTE   T TIMELINE   S SCREENSHOT   H HELP   ESC/Q QUIT",
};

Viewer::Viewer(const ViewerOptions& options, DisplayDriver& display)
    : options_(options), display_(display), fullscreen_(!options.window), timelineShown_(options.timeline) {}

// The show goes with the viewer, without the trace lines of its teardown: the console output
// ends where the show ends it.
Viewer::~Viewer() { destroyShowQuietly(demo_.release()); }

// The latest end among the parts, and at least the end of the intro. Seeks are clamped to it.
double Viewer::showEnd() const {
    double end = Demo::kIntroEnd;
    for (int i = 0; i < demo_->partCount; ++i) end = std::max(end, double(demo_->parts[i]->end));
    return end;
}

// A part takes the screen when the part before it ends. Its own start only sets the part's
// clock, and the time script may put that earlier than its turn.
double Viewer::partStart(int part) const {
    if (part <= 0 || demo_->partCount == 0) return 0.0;
    part = std::min(part, demo_->partCount - 1);
    return demo_->parts[part - 1]->end;
}

// The song is loaded on first use and kept, only to turn pattern orders into seconds. The result
// is -1 when it can't be loaded, and the next call tries again.
double Viewer::patternStart(int order) {
    if (!song_) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (readMusicFile(kMusicPath, bytes, error))
            song_ = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
        if (!song_) return -1.0;
    }
    return song_->secondsOf(std::max(order, 0), 0);
}

void Viewer::restartShow() {
    // A new show starts where the program's first one started (buildShow sees to the state the
    // parts share), so it draws the same frames; the old one goes once the runner has let go.
    OwnedShow old = std::move(demo_);
    demo_.reset(buildShow());
    demo_->windowed = options_.window ? 1 : 0;
    runner_->adopt(demo_.get(), kTimeScriptPath);
    old.reset();
    demo_->useClock(&clock_);
}

// Two replay frames past the start, so a part starting at 20 s is entered at about 20.033 s, just
// inside it. A start of 0 stays 0.
double Viewer::aloneStart(int part) const {
    double start = partStart(part);
    return start > 0.0 ? start + 2.0 / kReplayFps : 0.0;
}

void Viewer::seekTo(double seconds, bool forwardFromHere, SongPositions* quickly) {
    seconds = std::max(0.0, std::min(seconds, showEnd()));
    forwardFromHere = forwardFromHere && !fresh_ && seconds > double(runner_->time());
    const bool wasPaused = clock_.paused();
    clock_.pause();
    if (sound_) sound_->pause();
    double resume;
    if (forwardFromHere) {
        resume = continueShow(*runner_, seconds);
    } else {
        if (!fresh_) restartShow();
        resume = quickly ? replayShowQuickly(*runner_, seconds, *quickly) : replayShow(*runner_, seconds);
    }
    fresh_ = false;
    const bool drawn = resume > 0.0;

    demo_->useClock(&clock_);
    demo_->createTimer();
    if (sound_) sound_->seekSeconds(resume);
    if (muted_) muted_->seekSeconds(resume);
    clock_.start(resume);
    if (wasPaused) clock_.pause();
    if (drawn) {
        drawTopBand();
        if (options_.status) drawStatus();
        drawTimeline();
        display_.show();
    }
    if (!wasPaused && sound_) sound_->resume();
    // The replay's time is no frame rate of the live show.
    fpsStartMs_ = monotonicMilliseconds();
    framesSince_ = 0;
}

void Viewer::togglePause() {
    if (clock_.paused()) {
        clock_.resume();
        if (sound_) sound_->resume();
    } else {
        clock_.pause();
        if (sound_) sound_->pause();
    }
    if (options_.status) drawStatus();
    drawTimeline();
    display_.show();
}

bool Viewer::handleKeys() {
    if (!options_.controls) {
        // Any key ends the show, but keys are not read while the intro draws.
        return !(runner_->part() >= 0 && display_.keyPressed());
    }
    ptc::Click click;
    while (display_.console().nextClick(click)) handleClick(click.x, click.y);
    ptc::Key key;
    while (display_.console().nextKey(key)) {
        int part = std::max(runner_->part(), 0);
        switch (key.code) {
            case ptc::vk::Escape:
            case 'Q': return false;
            case ptc::vk::Space: togglePause(); break;
            case ptc::vk::Left:
            case ptc::vk::Right: {
                if (key.shift) {
                    seekToEvent(key.code == ptc::vk::Right);
                    break;
                }
                int order = music_->currentOrder() + (key.code == ptc::vk::Left ? -1 : 1);
                double t = patternStart(order);
                // Past the song's last pattern there is nothing to go to (libopenmpt answers 0).
                if (t < 0.0 || (order > 0 && t <= 0.0)) break;
                seekTo(order < 0 ? 0.0 : t, key.code == ptc::vk::Right);
                break;
            }
            case ptc::vk::Prior: seekTo(aloneStart(part - 1)); break;
            case ptc::vk::Next:
                if (part + 1 < demo_->partCount) seekTo(aloneStart(part + 1));
                break;
            case 'F':
                fullscreen_ = !fullscreen_;
                display_.console().setFullscreen(fullscreen_);
                break;
            case 'M':
                if (sound_) sound_->setSilent(!sound_->silent());
                if (options_.status) redrawBands();
                break;
            case 'H':
            case ptc::vk::Slash:
                help_ = !help_;
                redrawBands();
                break;
            case 'S': saveScreenshot(); break;
            case 'T':
                timelineShown_ = !timelineShown_;
                redrawBands();
                break;
            default: break;
        }
    }
    return true;
}

void Viewer::drawStatus() {
    Bitmap* surface = display_.frameBitmap();
    if (!surface || surface->height <= demo_->height) return;
    int band = (surface->height - demo_->height) / 2;
    int top = band + demo_->height;
    double t = std::max(0.0, clock_.seconds());
    int minutes = int(t / 60.0);
    int part = runner_->part();
    // Parts count from 1 here, on the contact sheet and for --part.
    char where[48];
    if (part < 0) std::snprintf(where, sizeof where, "intro");
    else if (part >= demo_->partCount) std::snprintf(where, sizeof where, "end");
    else if (runner_->inTransition() && part + 1 < demo_->partCount)
        std::snprintf(where, sizeof where, "part %d-%d/%d", part + 1, part + 2, demo_->partCount);
    else std::snprintf(where, sizeof where, "part %d/%d", part + 1, demo_->partCount);
    char text[160];
    std::snprintf(text, sizeof text, "%d:%05.2f  %s  order %d row %d  %d fps%s%s", minutes,
                  t - 60.0 * minutes, where, music_->currentOrder(), music_->currentRow(), fps_,
                  clock_.paused() ? "  paused" : "",
                  options_.mute || mutedFallback_ || (sound_ && sound_->silent()) ? "  muted" : "");
    statusline::draw(*surface, top, std::min(kTextBandRows, surface->height - top), kTextLeft, text,
                     kTextColour);
}

int Viewer::timelineTop() const {
    const Bitmap* surface = display_.frameBitmap();
    const int band = surface ? (surface->height - demo_->height) / 2 : 0;
    return band + demo_->height + kTextBandRows;
}

void Viewer::drawTimeline() {
    Bitmap* surface = display_.frameBitmap();
    if (!surface || surface->height <= demo_->height) return;
    const int top = timelineTop();
    const int rows = std::min(TimelineStrip::kRows, surface->height - top);
    if (rows <= 0) return;
    if (timelineShown_) {
        strip_.draw(*surface, top, std::max(0.0, clock_.seconds()));
        timelineDirty_ = true;
    } else if (timelineDirty_) {
        statusline::draw(*surface, top, rows, kTextLeft, "", kTextColour);
        timelineDirty_ = false;
    }
}

void Viewer::rebuildTimeline() {
    song_.reset();  // the music may have changed with the rest of the data
    patternStart(0);  // loads the song for its times
    timeline_.rebuild(*demo_, song_.get());
    const Bitmap* surface = display_.frameBitmap();
    strip_.prepare(timeline_, surface ? surface->width : demo_->width);
    if (timelineShown_) redrawBands();
}

void Viewer::handleClick(int x, int y) {
    if (!timelineShown_ || !TimelineStrip::contains(timelineTop(), y)) return;
    const double t = timeline_.timeAt(x);
    seekTo(t, true);
}

void Viewer::seekToEvent(bool next) {
    const double now = std::max(0.0, clock_.seconds());
    const double t = next ? timeline_.nextEvent(now) : timeline_.previousEvent(now);
    if (t < 0.0) return;
    seekTo(t, next);
}

void Viewer::drawTopBand() {
    Bitmap* surface = display_.frameBitmap();
    if (!surface || surface->height <= demo_->height) return;
    int band = (surface->height - demo_->height) / 2;
    int rows = std::min(kTextBandRows, band);
    int top = band - rows;
    if (!notice_.empty() && monotonicMilliseconds() >= noticeUntilMs_) {
        notice_.clear();
        topBandDirty_ = true;
    }
    if (!notice_.empty()) {
        statusline::draw(*surface, top, rows, kTextLeft, notice_.c_str(), kTextColour);
        topBandDirty_ = true;
    } else if (help_) {
        int lineRows = rows / kHelpLines;
        for (int i = 0; i < kHelpLines; ++i)
            statusline::draw(*surface, top + i * lineRows, lineRows, kTextLeft, kHelp[i], kTextColour);
        topBandDirty_ = true;
    } else if (!problem_.empty()) {
        // An edit that did not load (--watch), until one does.
        statusline::draw(*surface, top, rows, kTextLeft, problem_.c_str(), kTextColour);
        topBandDirty_ = true;
    } else if (topBandDirty_) {
        statusline::draw(*surface, top, rows, kTextLeft, "", kTextColour);
        topBandDirty_ = false;
    }
}

void Viewer::redrawBands() {
    drawTopBand();
    if (options_.status) drawStatus();
    drawTimeline();
    if (clock_.paused()) display_.show();
}

void Viewer::notify(const std::string& text) {
    std::fprintf(stderr, "vellatrox: %s\n", text.c_str());
    notice_ = text;
    noticeUntilMs_ = monotonicMilliseconds() + kNoticeMs;
    redrawBands();
}

void Viewer::saveScreenshot() {
    Bitmap* frame = runner_->frame();
    if (!frame || !frame->pixels) return;
    std::string folder = shotFolder_;
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = home && *home ? home : ".";
    }
    double t = std::max(0.0, clock_.seconds());
    int minutes = int(t / 60.0);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "vellatrox-%dm%05.2fs", minutes, t - 60.0 * minutes);
    // Never over a picture already there: a second shot at the same time gets a number.
    std::string path;
    struct stat st;
    for (int n = 1; n < 1000; ++n) {
        path = folder + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        if (::lstat(path.c_str(), &st) != 0) break;
        path.clear();
    }
    std::string error;
    if (path.empty()) error = folder + ": no free name for " + stamp + ".png";
    else if (writePng(path.c_str(), frame->pixels, frame->width, frame->height, &error)) {
        notify("screenshot " + path.substr(path.rfind('/') + 1));
        std::fprintf(stderr, "vellatrox: wrote %s\n", path.c_str());
        return;
    }
    notify("screenshot not written");
    std::fprintf(stderr, "vellatrox: %s\n", error.c_str());
}

void Viewer::run() {
    try {
        play();
    } catch (const StopRequested&) {
        // Asked to stop by a signal: let the music and the display go as at a natural end
        // (either may be closed already, or never opened); program entry ends the process.
        if (music_) {
            music_->stop();
            music_->release();
        }
        display_.close();
        throw;
    }
}

void Viewer::play() {
    demo_.reset(buildShow());
    demo_->windowed = options_.window ? 1 : 0;
    ptc::Console& console = display_.console();
    console.setWindowScale(options_.scale);
    console.setFit(options_.fit);
    // The frame and a band of text rows above and below it stay on screen; the rest of the
    // black bars may be cut to enlarge the frame further.
    console.setKeepRows(demo_->height + 2 * (kTextBandRows + (options_.timeline ? TimelineStrip::kRows : 0)));

    std::string noSound;
    if (!options_.mute) {
        sound_ = std::make_unique<SdlMusicPlayer>();
        // Without a terminal an error about the sound device would go where nobody looks, and
        // the show would just not start: play it muted and say so on the screen instead.
        if (!hasTerminal() && !sound_->openDevice(noSound)) {
            sound_.reset();
            mutedFallback_ = true;
        }
    }
    if (sound_) {
        music_ = sound_.get();
    } else {
        muted_ = std::make_unique<MutedMusic>(clock_);
        music_ = muted_.get();
    }
    runner_ = std::make_unique<DemoRunner>(&display_, music_);
    runner_->prepare(demo_.get(), kTimeScriptPath, kMusicPath);
    demo_->useClock(&clock_);
    if (options_.watch) startWatching();  // before the clock runs: it measures the song
    if (mutedFallback_) {
        std::fprintf(stderr, "vellatrox: no sound device (%s)\n", noSound.c_str());
        notify("no sound device - playing muted");
    }
    if (!console.scaleNote().empty()) std::fprintf(stderr, "vellatrox: %s\n", console.scaleNote().c_str());
    if (options_.controls) rebuildTimeline();

    double start = options_.part ? aloneStart(options_.part - 1) : options_.from;
    music_->play();
    clock_.start(0.0);
    runner_->startClock();
    if (start > 0.0) seekTo(start);

    frameLog_ = FrameLog::fromEnvironment();

    fpsStartMs_ = monotonicMilliseconds();
    for (;;) {
        checkStop();
        if (!handleKeys()) break;
        if (live_ && live_->due(monotonicMilliseconds())) reloadData();
        if (clock_.paused()) {
            display_.idle();
            continue;
        }
        if (!runner_->frameDue()) {
            if (!options_.loop) {
                runner_->endShow();
                // A signal during the wait for the console key ended that wait early.
                checkStop();
                std::string why;
                if (DemoRunner::standardOutputFailed(why)) throw FatalError(why);
                break;
            }
            seekTo(0.0);
            continue;
        }
        runner_->drawFrame();
        fresh_ = false;
        drawTopBand();
        if (options_.status) drawStatus();
        drawTimeline();
        display_.show();
        if (frameLog_)
            frameLog_->frame(runner_->time(), runner_->part(), runner_->inTransition(), music_->currentOrder(),
                             music_->currentRow(), *runner_->frame());

        ++framesSince_;
        int64_t now = monotonicMilliseconds();
        if (now - fpsStartMs_ >= 1000) {
            fps_ = int(std::lround(framesSince_ * 1000.0 / double(now - fpsStartMs_)));
            framesSince_ = 0;
            fpsStartMs_ = now;
        }
    }
    // A quit during the show leaves the music playing: stop the audio thread before the
    // process tears down what it renders from.
    music_->release();
}
