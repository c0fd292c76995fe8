// vellatrox in a web page: the show compiled to WebAssembly. The page (web/page.js) decodes
// the data tree's JPEG pictures, then calls one of the entry points below; from there the
// browser's animation frames drive the show one frame at a time. While it plays, the page
// hands on the keys of the native viewer's controls: pause, seek a pattern or a part, stop.
//
//   vt_play(from)   the show with its music, from show time `from` (the frames before it are
//                   stepped through silently, so every part carries the same state); once
//                   there it tells the page it is ready, and goes live at vt_go()
//   vt_still(t)     the frame on screen at show time t on the stepped clock, without sound
//   vt_bench()      every frame of the show on the stepped clock as fast as it will go, with
//                   the time each one took
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "app/Show.h"
#include "runtime/DemoPart.h"
#include "runtime/FrameClock.h"
#include "core/FatalError.h"
#include "platform/web/CanvasDisplay.h"
#include "platform/web/DecodedPictures.h"
#include "platform/web/PageBridge.h"
#include "platform/web/ShowClock.h"
#include "platform/web/SteppedMusicPlayer.h"
#include "platform/web/WebRunner.h"
#include "platform/web/WorkletMusicPlayer.h"
#include "runtime/Demo.h"

namespace {

enum class Mode { Play, Still, Bench };

// Frame times in ms, per thing drawn: the intro, each part, each transition.
struct FrameTimes {
    static constexpr int kSlots = 2 + 2 * Demo::kMaxParts;
    std::vector<float> ms[kSlots];
    static int slot(int drawn) {
        if (drawn == WebRunner::kIntro) return 0;
        if (drawn >= WebRunner::kTransition) return 1 + Demo::kMaxParts + (drawn - WebRunner::kTransition);
        return 1 + drawn;
    }
};

struct WebShow {
    Mode mode = Mode::Play;
    double target = 0.0;  // the still's time, or the live start time
    int64_t stillFrame = 0;
    Demo* demo = nullptr;
    CanvasDisplay display;
    SteppedMusicPlayer stepped;
    WorkletMusicPlayer worklet;
    ShowClock clock;
    WebRunner runner{&display, &stepped};
    FrameTimes times;
    std::vector<float> recent;  // live frame times, a ring for the status line
    std::vector<float> sorted;  // room to sort them in, so no live frame allocates
    size_t recentNext = 0;
    int64_t liveFrames = 0;
    bool go = false;         // the page has let the show go live (its Start)
    bool readySent = false;  // the page has been told the show waits at its start time
    bool paused = false;
    bool done = false;
};

WebShow* show = nullptr;

void fail(const char* what) {
    std::fprintf(stderr, "vellatrox: %s\n", what);
    page::status(what);
    page::finished(2);
    if (show) show->done = true;
    emscripten_cancel_main_loop();
}

// One stepped frame, finished as the offline capture finishes it: the clock moves on and the
// music is brought up to the next frame's time.
bool steppedFrame() {
    if (!show->runner.frame()) return false;
    show->clock.stepped().step();
    show->stepped.advanceTo(show->clock.seconds());
    return true;
}

// The show's last part's end (or the intro's, without parts).
double showEnd(const Demo& demo) {
    double end = Demo::kIntroEnd;
    for (int i = 0; i < demo.partCount; ++i) end = std::max(end, double(demo.parts[i]->end));
    return end;
}

// Where part `part` takes the screen, two frames in (its first frames belong to the cut or the
// transition into it), as the native viewer's part keys go.
double partAloneStart(const Demo& demo, int part) {
    if (part <= 0 || demo.partCount == 0) return 0.0;
    part = std::min(part, demo.partCount - 1);
    return double(demo.parts[part - 1]->end) + 2.0 / ShowClock::kSteppedFps;
}

// Takes the live show to show time `seconds` as the native viewer seeks: going on from the
// frame on screen when asked forward from here, otherwise a new show replayed from its start.
// The replay steps at 60 fps without showing anything, drawing only the parts on screen at
// `seconds`; the frame there goes to the canvas (also while paused), the song restarts there.
void seekTo(double seconds, bool forwardFromHere) {
    WebShow& s = *show;
    if (s.done || !s.clock.live()) return;
    DemoRunner& runner = s.runner.core();
    seconds = std::max(0.0, std::min(seconds, showEnd(*s.demo)));
    forwardFromHere = forwardFromHere && seconds > double(runner.time());
    SteppedMusicPlayer positions;
    positions.load(kMusicPath);
    positions.play();
    std::function<void(double)> follow = [&](double t) { positions.advanceTo(t); };
    FrameClock steps{double(ShowClock::kSteppedFps)};
    if (forwardFromHere) {
        s.demo->useClock(&steps);
        steps.setFrame(int64_t(std::floor(double(runner.time()) * ShowClock::kSteppedFps)) + 1);
        s.demo->createTimer();
        follow(steps.seconds());
    } else {
        Demo* old = s.demo;
            s.demo = buildShow();
            runner.adopt(s.demo, kTimeScriptPath);
            destroyShowQuietly(old);
            s.demo->useClock(&steps);
        runner.startClock();
    }
    int64_t frames = runner.replay(steps, positions, follow, seconds);
    double resume = frames > 0 ? steps.seconds() : forwardFromHere ? double(runner.time()) : 0.0;
    s.demo->useClock(&s.clock);
    s.demo->createTimer();
    s.clock.seekLive(resume);
    s.worklet.playAt(resume, positions.currentOrder(), positions.currentRow());
    if (frames > 0) s.display.show();
}

void guardedSeek(double seconds, bool forwardFromHere) {
    if (!show) return;
    try {
        seekTo(seconds, forwardFromHere);
    } catch (FatalError& e) {
        fail(e.what());
    } catch (std::exception& e) {
        fail(e.what());
    }
}

void goLive() {
    WebShow& s = *show;
    s.display.setPresenting(true);
    s.clock.goLive();
    // Where the song is at the live start, as the stepped player has it.
    s.worklet.playAt(s.clock.seconds(), s.stepped.currentOrder(), s.stepped.currentRow());
    s.runner.useMusic(&s.worklet);
}

void liveStatus(double ms) {
    WebShow& s = *show;
    if (s.recent.size() < s.recent.capacity()) s.recent.push_back(float(ms));
    else s.recent[s.recentNext++ % s.recent.size()] = float(ms);
    if (++s.liveFrames % 30 != 0) return;
    std::vector<float>& sorted = s.sorted;
    sorted.assign(s.recent.begin(), s.recent.end());
    std::sort(sorted.begin(), sorted.end());
    char text[128];
    std::snprintf(text, sizeof text, "%.1f s  order %d row %d  frame %.2f ms (median of %zu)",
                  double(s.runner.time()), s.worklet.currentOrder(), s.worklet.currentRow(),
                  double(sorted[sorted.size() / 2]), sorted.size());
    page::status(text);
}

void printBench() {
    WebShow& s = *show;
    std::printf("frame times on the stepped clock (60 fps), ms: median p99 worst frames\n");
    for (int k = 0; k < FrameTimes::kSlots; ++k) {
        std::vector<float> v = s.times.ms[k];
        if (v.empty()) continue;
        std::sort(v.begin(), v.end());
        char name[32];
        if (k == 0) std::snprintf(name, sizeof name, "intro");
        else if (k <= Demo::kMaxParts) std::snprintf(name, sizeof name, "part %d", k - 1);
        else
            std::snprintf(name, sizeof name, "transition %d -> %d", k - 1 - Demo::kMaxParts,
                          k - Demo::kMaxParts);
        std::printf("bench %-18s %7.2f %7.2f %7.2f %6zu\n", name, double(v[v.size() / 2]),
                    double(v[std::min(v.size() - 1, v.size() * 99 / 100)]), double(v.back()), v.size());
    }
    // What putting a frame on the canvas costs of that: the RGBA conversion and putImageData.
    std::vector<float> present;
    for (int i = 0; i < 300; ++i) {
        double t0 = emscripten_get_now();
        s.display.show();
        present.push_back(float(emscripten_get_now() - t0));
    }
    std::sort(present.begin(), present.end());
    std::printf("bench %-18s %7.2f %7.2f %7.2f %6zu\n", "canvas present", double(present[150]),
                double(present[297]), double(present.back()), present.size());
    std::fflush(stdout);
}

void tick() {
    WebShow& s = *show;
    if (s.done) return;
    try {
        if (s.mode == Mode::Bench) {
            double start = emscripten_get_now();
            while (emscripten_get_now() - start < 30.0) {
                double t0 = emscripten_get_now();
                if (!steppedFrame()) {
                    printBench();
                    s.done = true;
                    page::finished(3);
                    emscripten_cancel_main_loop();
                    return;
                }
                s.times.ms[FrameTimes::slot(s.runner.drawn())].push_back(float(emscripten_get_now() - t0));
            }
            char text[64];
            std::snprintf(text, sizeof text, "benchmark: %.1f s", s.clock.seconds());
            page::status(text);
            return;
        }
        if (!s.clock.live()) {
            double start = emscripten_get_now();
            while (emscripten_get_now() - start < 30.0) {
                int64_t n = s.clock.stepped().frame();
                if (s.mode == Mode::Still) {
                    s.display.setPresenting(n == s.stillFrame);
                    if (!steppedFrame()) {
                        fail("the show ended before the still's time");
                        return;
                    }
                    if (n == s.stillFrame) {
                        char text[64];
                        std::snprintf(text, sizeof text, "still at %.2f s", s.target);
                        page::status(text);
                        s.done = true;
                        page::finished(3);
                        emscripten_cancel_main_loop();
                        return;
                    }
                } else {
                    if (s.clock.seconds() >= s.target) {
                        if (!s.go) {
                            if (!s.readySent) {
                                s.readySent = true;
                                page::status("");
                                page::ready();
                            }
                            return;
                        }
                        goLive();
                        break;
                    }
                    if (!steppedFrame()) {
                        fail("the show ends before that start time");
                        return;
                    }
                }
            }
            if (!s.clock.live()) {
                char text[64];
                std::snprintf(text, sizeof text, "preparing: %.1f of %.1f s", s.clock.seconds(), s.target);
                page::status(text);
                return;
            }
        }
        if (s.paused) return;
        double heard = page::heardSeconds();
        s.clock.hear(heard);
        s.worklet.hear(s.clock.seconds());
        double t0 = emscripten_get_now();
        bool more = s.runner.frame();
        double ms = emscripten_get_now() - t0;
        if (!more) {
            s.done = true;
            page::status(s.runner.stoppedByKey() ? "stopped" : "the end");
            page::finished(s.runner.stoppedByKey() ? 1 : 0);
            emscripten_cancel_main_loop();
            return;
        }
        page::position(s.runner.time(), s.worklet.currentOrder(), s.worklet.currentRow());
        liveStatus(ms);
    } catch (FatalError& e) {
        fail(e.what());
    } catch (std::exception& e) {
        fail(e.what());
    }
}

int start(Mode mode, double t) {
    if (show) {
        fail("the show has already started");
        return 1;
    }
    if (!std::isfinite(t) || t < 0.0) t = 0.0;
    try {
        if (chdir("/data") != 0) throw FatalError("the page holds no data tree (/data)");
        // A page has no console: nothing waits for a key on standard input (the browser would
        // put up a prompt for it).
        int none = open("/dev/null", O_RDONLY);
        if (none >= 0 && none != 0) {
            dup2(none, 0);
            close(none);
        }
        show = new WebShow;
        show->mode = mode;
        show->target = t;
        show->stillFrame = int64_t(std::floor(t * ShowClock::kSteppedFps + 1e-6));
        show->display.setPresenting(mode == Mode::Bench);
        show->recent.reserve(120);
        show->sorted.reserve(120);
        if (mode == Mode::Bench)
            for (std::vector<float>& v : show->times.ms) v.reserve(4096);
        show->demo = buildShow();
        // The stepped player reads the song; the live one plays the same bytes.
        show->runner.begin(show->demo, kTimeScriptPath, kMusicPath, &show->clock);
        if (mode == Mode::Play && t >= showEnd(*show->demo)) {
            char text[96];
            std::snprintf(text, sizeof text, "the show ends at %.2f s: it cannot start at %.2f s",
                          showEnd(*show->demo), t);
            throw FatalError(text);
        }
        if (mode == Mode::Play) {
            show->worklet.loadBytes(show->stepped.bytes());
            show->worklet.setSongLength(show->stepped.songSeconds());
        }
    } catch (FatalError& e) {
        fail(e.what());
        return 1;
    } catch (std::exception& e) {
        fail(e.what());
        return 1;
    }
    // 0 frames per second: the browser's animation frames set the pace.
    emscripten_set_main_loop(tick, 0, 0);
    return 0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int vt_play(double from) { return start(Mode::Play, from); }
EMSCRIPTEN_KEEPALIVE int vt_still(double t) { return start(Mode::Still, t); }
EMSCRIPTEN_KEEPALIVE int vt_bench() { return start(Mode::Bench, 0.0); }

// A picture the page decoded: width x height RGBA bytes, or null when it could not.
EMSCRIPTEN_KEEPALIVE void vt_add_picture(const char* name, int width, int height, const uint8_t* rgba) {
    DecodedPictures::instance().add(name, width, height, rgba);
}

EMSCRIPTEN_KEEPALIVE void vt_key(int code) {
    if (show) show->display.pressKey(code);
}

// The show, prepared at its start time, goes live (the page's Start).
EMSCRIPTEN_KEEPALIVE void vt_go() {
    if (show) show->go = true;
}

// The native viewer's controls. Pausing holds the picture; the page holds the sound.
EMSCRIPTEN_KEEPALIVE void vt_set_paused(int paused) {
    if (show) show->paused = paused != 0;
}
EMSCRIPTEN_KEEPALIVE void vt_stop() {
    if (!show) return;
    show->paused = false;  // the next frame ends the show
    show->runner.stop();
}
// One pattern back or on from the one playing, to its first row.
EMSCRIPTEN_KEEPALIVE void vt_seek_pattern(int direction) {
    if (!show || show->mode != Mode::Play) return;
    int order = show->worklet.currentOrder() + (direction < 0 ? -1 : 1);
    double t = order < 0 ? 0.0 : show->stepped.orderSeconds(order);
    // Past the song's last pattern there is nothing to go to.
    if (t < 0.0) return;
    guardedSeek(t, direction > 0);
}
// The part before or after the one on screen, from where it is alone on screen.
EMSCRIPTEN_KEEPALIVE void vt_seek_part(int direction) {
    if (!show || show->mode != Mode::Play) return;
    int part = std::max(show->runner.core().part(), 0);
    if (direction < 0) guardedSeek(partAloneStart(*show->demo, part - 1), false);
    else if (part + 1 < show->demo->partCount) guardedSeek(partAloneStart(*show->demo, part + 1), false);
}
// The show time of the frame last drawn.
EMSCRIPTEN_KEEPALIVE double vt_show_time() { return show ? double(show->runner.time()) : -1.0; }
// The picture's height inside the display (the rows between its black bands).
EMSCRIPTEN_KEEPALIVE int vt_picture_height() { return show && show->demo ? show->demo->height : 0; }

EMSCRIPTEN_KEEPALIVE void vt_music_progress(double seconds, int order, int row, int rate) {
    if (show) show->worklet.progress(seconds, order, row, rate);
}

// The frame on the canvas as RGBA bytes (for tests that compare it), and its size in bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* vt_frame_rgba() { return show ? show->display.rgba().data() : nullptr; }
EMSCRIPTEN_KEEPALIVE int vt_frame_bytes() { return show ? int(show->display.rgba().size()) : 0; }

}  // extern "C"
