#pragma once
#include <cstdint>

class Bitmap;
class Clock;
class DemoPart;
class Timer;
class Transition;

// The show: parts in show order, the transitions between neighbours, the intro fade and the
// clock. transitions[i] joins parts[i] and parts[i + 1]; parts after the last transition
// follow each other with a cut.
//
// The Demo does not own its parts or transitions (the show never destroys them); it owns the
// intro fade and the Timer it creates.
class Demo {
public:
    static constexpr int kMaxParts = 16;
    static constexpr int kMaxTransitions = 15;
    // The intro fades part 0 in over the first three seconds.
    static constexpr float kIntroEnd = 3.0f;

    Demo(int32_t width, int32_t height, int32_t bits, int32_t windowed);
    ~Demo();

    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Appends; a part beyond the sixteenth (a transition beyond the fifteenth) is ignored.
    void addPart(DemoPart* part);
    void addTransition(Transition* transition);

    // Copies the time script's entries into the parts' start and end times, in show order. A
    // script that cannot time every part is reported as damaged data (core/DataDamage.h).
    void loadTimeScript(const char* path);
    // Initialises every part, the intro and every transition, in that order.
    void initAll(Bitmap* frame);

    // Runs the show on this clock instead of a live Timer (a scripted or frame-stepped clock
    // for tests and offline capture). The clock is not owned. Call before createTimer.
    void useClock(Clock* clock) { givenClock_ = clock; }
    // Starts the show clock: the clock given to useClock, or a new live Timer.
    void createTimer();

    // The transition that ends part i, or null when the part ends with a cut. A transition
    // listed past the last gap between parts has no part to go to and counts as none.
    Transition* outgoing(int i) const {
        return i >= 0 && i < transitionCount && i + 1 < partCount ? transitions[i] : nullptr;
    }

    void renderIntro(Bitmap* frame);
    void renderPart(int i, Bitmap* frame);
    void renderTransition(int i, Bitmap* frame);

    int32_t width;
    int32_t height;
    int32_t windowed;
    int32_t bits;
    DemoPart* parts[kMaxParts] = {};
    Transition* transitions[kMaxTransitions] = {};
    Transition* intro = nullptr;
    int32_t partCount = 0;
    int32_t transitionCount = 0;
    Clock* clock = nullptr;  // the show clock, set by createTimer

private:
    float now();

    Clock* givenClock_ = nullptr;
    Timer* ownTimer_ = nullptr;
};
