#include "runtime/DemoRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ConsoleKey.h"
#include "core/DataDamage.h"
#include "core/FatalError.h"
#include "runtime/Clock.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "core/StopRequest.h"
#include "runtime/FrameClock.h"
#include "runtime/MusicPlayer.h"
#include "runtime/OutputDriver.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

namespace {
// Height over width of a 4:3 display, the shape every frame is shown in.
constexpr double kDisplayAspect = 0.75;
}  // namespace

DemoRunner::DemoRunner(OutputDriver* d, MusicPlayer* m) : display(d), music(m) {}

Bitmap* DemoRunner::openDisplay(const Demo& demo) {
    int32_t w = demo.width, h = demo.height;
    // A frame flatter than 4:3 is shown in a 4:3 display, centred, with empty bands above and
    // below (512 x 256 opens 512 x 384 and starts at row 64).
    bool letterbox = w > 0 && double(h) / double(w) < kDisplayAspect;
    int32_t openHeight = letterbox ? int32_t(w * kDisplayAspect) : h;
    display->open(w, openHeight, demo.windowed != 0, demo.bits);

    Bitmap* surface = display->frameBitmap();
    // The frame must lie inside the surface; a driver that hands back anything else would
    // have every part draw outside its memory.
    if (!surface || !surface->pixels || surface->width != w || surface->height < openHeight)
        throw FatalError("display: the surface does not hold a " + std::to_string(w) + " x " +
                         std::to_string(openHeight) + " frame");
    if (!letterbox) return surface;

    int64_t offset = int64_t(openHeight - h) * w / 2;
    letterboxView_.setView(surface->pixels + offset, w, h);
    return &letterboxView_;
}

void DemoRunner::deliverEvents(DemoPart* part) {
    int order = music->currentOrder();
    int row = music->currentRow();
    if (order == lastOrder && row == lastRow) return;
    int action = part->actions ? part->actions->lookup(order, row) : -1;
    if (action != -1) part->onAction(action);
    lastOrder = order;
    lastRow = row;
}

void DemoRunner::run(Demo* demo, const char* timeScriptPath, const char* musicPath) {
    try {
        play(demo, timeScriptPath, musicPath);
        // A signal during the wait for the console key ends that wait early.
        checkStop();
        std::string why;
        if (checkStandardOutput && standardOutputFailed(why)) throw FatalError(why);
    } catch (const StopRequested&) {
        // Asked to stop by a signal: the music and the display are let go as at a natural end
        // (both may be closed already, or never opened), then program entry ends the process.
        music->stop();
        music->release();
        display->close();
        throw;
    }
}

namespace {

// The end of a load step: a show that met a missing or damaged file does not play. Each file
// has been named with what is wrong as it was read; this names them together once more.
void stopOnDamagedData() {
    if (dataDamaged())
        throw FatalError("the show's data is missing or damaged: " + describeDamagedData() + "; the show does not play");
}

}  // namespace

void DemoRunner::prepare(Demo* demo, const char* timeScriptPath, const char* musicPath) {
    clearDataDamage();
    checkStop();
    music->load(musicPath);
    checkStop();
    demo->loadTimeScript(timeScriptPath);
    // The music and the timetable are checked before the display opens, the pictures, objects,
    // scenes and sync scripts once every part has loaded them, so all of them are named.
    stopOnDamagedData();
    frame_ = openDisplay(*demo);
    checkStop();
    demo->initAll(frame_);
    checkStop();
    if (dataDamaged()) {
        display->close();  // the program ends from here: the screen goes back to the desktop
        stopOnDamagedData();
    }
    demo_ = demo;
    part_ = -1;
    t_ = 0.0f;
    inTransition_ = false;
}

void DemoRunner::adopt(Demo* demo, const char* timeScriptPath) {
    clearDataDamage();
    demo->loadTimeScript(timeScriptPath);
    stopOnDamagedData();
    demo->initAll(frame_);
    stopOnDamagedData();
    demo_ = demo;
    part_ = -1;
    t_ = 0.0f;
    inTransition_ = false;
    lastOrder = 0;
    lastRow = 0;
}

void DemoRunner::startClock() {
    demo_->createTimer();
    // Every end test uses the time read in the previous step, so the last frame of a part can
    // be drawn for a time at or just past its end.
    t_ = float(demo_->clock->seconds());
}

int DemoRunner::partAt(int from, float t, bool& transition) const {
    transition = false;
    int i = from;
    if (i < 0) {
        if (demo_->partCount > 0 && demo_->intro->end > t) return -1;
        i = 0;
    }
    while (i < demo_->partCount && !(demo_->parts[i]->end > t)) ++i;
    return i;
}

int DemoRunner::partDrawing(int part, float t) const {
    // A frame whose time has reached a part's end is the next part's first frame: it draws
    // alone there and sees the events at its first position. Only the last part draws a frame
    // at or past its end.
    while (part >= 0 && part + 1 < demo_->partCount && !(demo_->parts[part]->end > t)) ++part;
    return part;
}

bool DemoRunner::frameDue() {
    bool unused;
    part_ = partAt(part_, t_, unused);
    return part_ < demo_->partCount;
}

void DemoRunner::drawFrame() {
    t_ = float(demo_->clock->seconds());
    inTransition_ = false;
    if (part_ < 0) {
        demo_->renderIntro(frame_);
        return;
    }
    part_ = partDrawing(part_, t_);
    Transition* transition = demo_->outgoing(part_);
    if (transition && transition->start <= t_) {
        // No events while a transition draws; lastOrder and lastRow keep their values, so the
        // next part looks up whatever position it finds on its first frame.
        inTransition_ = true;
        demo_->renderTransition(part_, frame_);
    } else {
        deliverEvents(demo_->parts[part_]);
        demo_->renderPart(part_, frame_);
    }
}

void DemoRunner::play(Demo* demo, const char* timeScriptPath, const char* musicPath) {
    prepare(demo, timeScriptPath, musicPath);
    music->play();
    startClock();

    // Keys are not read during the intro: a key pressed then ends the show on the first frame
    // of the main loop.
    while (frameDue() && part_ < 0) {
        checkStop();
        drawFrame();
        display->show();
    }
    while (frameDue()) {
        checkStop();
        if (display->keyPressed()) return;
        drawFrame();
        display->show();
    }
    endShow();
}

namespace {

// The parts a frame draws: the intro draws part 0, a transition its two parts.
struct Involved {
    int first = 0, last = -1;
    bool meets(const Involved& o) const { return first <= o.last && o.first <= last; }
};

Involved involved(int part, bool transition) {
    if (part < 0) return {0, 0};
    return {part, transition ? part + 1 : part};
}

}  // namespace

int64_t DemoRunner::replay(FrameClock& clock, MusicPlayer& positions,
                           const std::function<void(double)>& follow, double until) {
    const double fps = clock.fps();
    auto timeOf = [fps](int64_t n) { return float(double(n) / fps); };
    const int64_t first = clock.frame();
    const int64_t last = int64_t(std::floor(until * fps + 1e-6));

    // First the timeline alone, to learn which parts the frame at `until` draws.
    Involved target;
    {
        int p = part_;
        float prev = t_;
        for (int64_t n = first; n <= last; ++n) {
            bool unused;
            p = partAt(p, prev, unused);
            if (p >= demo_->partCount) break;
            prev = timeOf(n);
            p = partDrawing(p, prev);
            Transition* tr = p >= 0 ? demo_->outgoing(p) : nullptr;
            target = involved(p, tr && tr->start <= prev);
        }
    }

    Clock* liveClock = demo_->clock;
    MusicPlayer* liveMusic = music;
    demo_->clock = &clock;
    music = &positions;
    int64_t replayed = 0;
    for (int64_t n = first; n <= last && frameDue(); ++n) {
        bool transition;
        float t = timeOf(n);
        int p = partDrawing(partAt(part_, t_, transition), t);
        Transition* tr = p >= 0 ? demo_->outgoing(p) : nullptr;
        transition = tr && tr->start <= t;
        if (involved(p, transition).meets(target)) {
            drawFrame();
        } else {
            // Nothing of this frame is on screen at `until`: the timeline and the events move
            // on as drawFrame would move them.
            t_ = float(demo_->clock->seconds());
            part_ = p;
            inTransition_ = transition;
            if (part_ >= 0 && !transition) deliverEvents(demo_->parts[part_]);
        }
        ++replayed;
        clock.step();
        follow(clock.seconds());
    }
    demo_->clock = liveClock;
    music = liveMusic;
    return replayed;
}

namespace {
int firstOutputError = 0;  // errno of the first flush of standard output that failed
}

void DemoRunner::flushStandardOutput() {
    if (std::fflush(stdout) != 0 && !firstOutputError) firstOutputError = errno ? errno : EIO;
}

bool DemoRunner::standardOutputFailed(std::string& why) {
    flushStandardOutput();
    if (!firstOutputError && !std::ferror(stdout)) return false;
    why = std::string("standard output: cannot write to it: ") +
          (firstOutputError ? std::strerror(firstOutputError) : "a write failed");
    return true;
}

void DemoRunner::endShow() {
    music->stop();
    music->release();
    // The display idles between looks (the screen driver sleeps on its event queue), so the
    // wait costs no processor time.
    while (!display->keyPressed()) {
        checkStop();
        display->idle();
    }
    display->close();
    std::printf("demo was exited. \n");
    flushStandardOutput();  // the line must be on screen before the console waits
    waitConsoleKey(consoleInput);
}
