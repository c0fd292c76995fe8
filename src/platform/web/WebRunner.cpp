#include "platform/web/WebRunner.h"

#include <string>

#include "core/FatalError.h"
#include "runtime/Clock.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/MusicPlayer.h"
#include "runtime/OutputDriver.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

WebRunner::WebRunner(OutputDriver* display, MusicPlayer* music) : display_(display), music_(music) {}

Bitmap* WebRunner::openDisplay() {
    int32_t w = demo_->width, h = demo_->height;
    // A frame flatter than 4:3 is shown centred in a 4:3 display with empty bands above and
    // below, as on the native display.
    bool letterbox = w > 0 && double(h) / double(w) < 0.75;
    int32_t openHeight = letterbox ? int32_t(w * 0.75) : h;
    display_->open(w, openHeight, demo_->windowed != 0, demo_->bits);
    Bitmap* surface = display_->frameBitmap();
    if (!surface || !surface->pixels || surface->width != w || surface->height < openHeight)
        throw FatalError("display: the surface does not hold a " + std::to_string(w) + " x " +
                         std::to_string(openHeight) + " frame");
    if (!letterbox) return surface;
    letterboxView_.setView(surface->pixels + int64_t(openHeight - h) * w / 2, w, h);
    return &letterboxView_;
}

void WebRunner::begin(Demo* demo, const char* timeScriptPath, Clock* clock) {
    demo_ = demo;
    demo_->loadTimeScript(timeScriptPath);
    frame_ = openDisplay();
    demo_->initAll(frame_);
    music_->play();
    demo_->useClock(clock);
    demo_->createTimer();
    t_ = float(demo_->clock->seconds());
    inIntro_ = demo_->partCount > 0;
    part_ = 0;
    over_ = false;
}

void WebRunner::deliverEvents(int part) {
    int order = music_->currentOrder();
    int row = music_->currentRow();
    if (order == lastOrder && row == lastRow) return;
    DemoPart* p = demo_->parts[part];
    int action = p->actions ? p->actions->lookup(order, row) : -1;
    if (action != -1) p->onAction(action);
    lastOrder = order;
    lastRow = row;
}

bool WebRunner::frame() {
    if (over_ || !demo_) return false;
    // Every end test uses the time read in the previous frame, so the last frame of a part can
    // be drawn for a time at or just past its end.
    if (inIntro_ && !(demo_->intro->end > t_)) inIntro_ = false;
    if (inIntro_) {
        t_ = float(demo_->clock->seconds());
        demo_->renderIntro(frame_);
        drawn_ = kIntro;
        display_->show();
        return true;
    }
    while (part_ < demo_->partCount && !(demo_->parts[part_]->end > t_)) ++part_;
    if (part_ >= demo_->partCount) {
        end();
        return false;
    }
    if (display_->keyPressed()) {
        byKey_ = true;
        end();
        return false;
    }
    t_ = float(demo_->clock->seconds());
    // A frame whose time has reached a part's end is the next part's first frame: it draws
    // alone there and sees the events at its first position. Only the last part draws a frame
    // at or past its end.
    while (part_ + 1 < demo_->partCount && !(demo_->parts[part_]->end > t_)) ++part_;
    Transition* transition = demo_->outgoing(part_);
    if (transition && transition->start <= t_) {
        // No events while a transition draws; the next part looks up whatever position it
        // finds on its first frame.
        demo_->renderTransition(part_, frame_);
        drawn_ = 100 + part_;
    } else {
        deliverEvents(part_);
        demo_->renderPart(part_, frame_);
        drawn_ = part_;
    }
    display_->show();
    return true;
}

void WebRunner::end() {
    over_ = true;
    drawn_ = kNothing;
    music_->stop();
    music_->release();
}
