#pragma once
#include <cstdint>

#include "runtime/Clock.h"

// The live show clock over a high-resolution counter. Time advances in whole milliseconds:
// each counter value becomes trunc(value * tick * 1000) kept as its low 32 bits, and the show
// time is the unsigned 32-bit difference from the count at construction, times 0.001. The
// unsigned difference keeps the clock running through the 32-bit wrap (every ~49.7 days).
class Timer : public Clock {
public:
    using CounterRead = uint64_t (*)();

    // Over the system's monotonic clock (a nanosecond counter).
    Timer();
    // Over any counter with the given ticks per second (tests use this to drive the clock).
    Timer(CounterRead readCounter, uint64_t frequency);

    double seconds() override;

private:
    uint32_t millisecondsAt(uint64_t counter) const;

    CounterRead readCounter_;
    uint64_t lastCounter_ = 0;
    double tickLength_ = 0.0;  // seconds per counter tick
    uint32_t baseMilliseconds_ = 0;
};
