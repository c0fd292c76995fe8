#include "runtime/DemoRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/Clock.h"
#include "core/ConsoleKey.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "core/FatalError.h"
#include "core/StopRequest.h"
#include "runtime/MusicPlayer.h"
#include "runtime/OutputDriver.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

DemoRunner::DemoRunner(OutputDriver* d, MusicPlayer* m) : display(d), music(m) {}

Bitmap* DemoRunner::openDisplay(const Demo& demo) {
    int32_t w = demo.width, h = demo.height;
    // A frame flatter than 4:3 is shown in a 4:3 display, centred, with empty bands above and
    // below (512 x 256 opens 512 x 384 and starts at row 64).
    bool letterbox = w > 0 && double(h) / double(w) < 0.75;
    int32_t openHeight = letterbox ? int32_t(w * 0.75) : h;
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

void DemoRunner::play(Demo* demo, const char* timeScriptPath, const char* musicPath) {
    checkStop();
    music->load(musicPath);
    checkStop();
    demo->loadTimeScript(timeScriptPath);
    Bitmap* frame = openDisplay(*demo);
    checkStop();
    demo->initAll(frame);
    checkStop();

    music->play();
    demo->createTimer();
    // Every end test uses the time read in the previous step, so the last frame of a part can
    // be drawn for a time at or just past its end.
    float t = float(demo->timer->seconds());

    // Keys are not read here: a key pressed during the intro ends the show on the first frame
    // of the main loop.
    if (demo->partCount > 0) {
        while (demo->intro->end > t) {
            checkStop();
            t = float(demo->timer->seconds());
            demo->renderIntro(frame);
            display->show();
        }
    }

    for (int i = 0; i < demo->partCount; ++i) {
        while (demo->parts[i]->end > t) {
            checkStop();
            if (display->keyPressed()) return;
            t = float(demo->timer->seconds());
            Transition* transition = demo->outgoing(i);
            if (transition && transition->start <= t) {
                // No events while a transition draws; lastOrder and lastRow keep their values,
                // so the next part looks up whatever position it finds on its first frame.
                demo->renderTransition(i, frame);
            } else {
                deliverEvents(demo->parts[i]);
                demo->renderPart(i, frame);
            }
            display->show();
        }
    }
    endShow();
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
    while (!display->keyPressed()) {
    }
    display->close();
    std::printf("demo was exited. \n");
    flushStandardOutput();  // the line must be on screen before the console waits
    waitConsoleKey(consoleInput);
}
