#include "runtime/Demo.h"

#include <algorithm>

#include "core/DataDamage.h"
#include "core/StopRequest.h"
#include "runtime/DemoPart.h"
#include "runtime/IntroFade.h"
#include "runtime/Timer.h"
#include "runtime/Transition.h"
#include "script/TimeScript.h"

Demo::Demo(int32_t w, int32_t h, int32_t b, int32_t win)
    : width(w), height(h), windowed(win), bits(b), intro(new IntroFade) {}

Demo::~Demo() {
    delete intro;
    delete ownTimer_;
}

void Demo::addPart(DemoPart* part) {
    if (partCount < kMaxParts) parts[partCount++] = part;
}

void Demo::addTransition(Transition* transition) {
    if (transitionCount < kMaxTransitions) transitions[transitionCount++] = transition;
}

void Demo::loadTimeScript(const char* path) {
    TimeScript script;
    script.load(path);
    // A part without an entry would never take the screen: the script is short of the show
    // (when it has not said why already).
    if (!script.damaged() && script.entryCount() < partCount)
        reportDamagedData(path, "it times %d of the show's %d parts", script.entryCount(), int(partCount));
    int n = std::min<int>(partCount, script.entryCount());
    for (int i = 0; i < n; ++i) {
        parts[i]->start = script.startTime(i);
        parts[i]->end = script.endTime(i);
    }
}

void Demo::initAll(Bitmap* frame) {
    for (int i = 0; i < partCount; ++i) {
        checkStop();  // each part's start-up is a load step a signal may end
        parts[i]->init(frame);
    }
    // With no parts there is nothing to fade in (and so no show at all).
    if (partCount > 0) intro->init(0.0f, kIntroEnd, parts[0], parts[0], frame);
    // A transition needs a part on either side; one beyond the last gap is never drawn, so
    // it is not initialised against a part that does not exist.
    for (int i = 0; i < transitionCount; ++i) {
        if (Transition* t = outgoing(i))
            t->init(parts[i]->end - t->duration, parts[i]->end, parts[i], parts[i + 1], frame);
    }
}

void Demo::createTimer() {
    if (givenClock_) {
        clock = givenClock_;
        return;
    }
    delete ownTimer_;
    ownTimer_ = new Timer;
    clock = ownTimer_;
}

float Demo::now() { return float(clock->seconds()); }

void Demo::renderIntro(Bitmap* frame) {
    if (partCount == 0) return;
    float t = now();
    intro->render(parts[0], parts[0], t, frame);
}

void Demo::renderPart(int i, Bitmap* frame) {
    if (i < 0 || i >= partCount) return;
    float t = now();
    parts[i]->render(frame, t);
}

void Demo::renderTransition(int i, Bitmap* frame) {
    float t = now();
    if (Transition* transition = outgoing(i)) transition->render(parts[i], parts[i + 1], t, frame);
}
