#include "runtime/Timer.h"

#include <cmath>

#include "core/MonotonicTime.h"

namespace {

uint64_t readMonotonicCounter() { return uint64_t(monotonicNanoseconds()); }

}  // namespace

Timer::Timer() : Timer(readMonotonicCounter, 1000000000u) {}

Timer::Timer(CounterRead readCounter, uint64_t frequency)
    : readCounter_(readCounter), tickLength_(1.0 / double(frequency)) {
    lastCounter_ = readCounter_();
    baseMilliseconds_ = millisecondsAt(lastCounter_);
}

uint32_t Timer::millisecondsAt(uint64_t counter) const {
    // Only the low 32 bits of the millisecond count are kept; fmod keeps the conversion to an
    // integer defined however long the machine has been up.
    double ms = std::trunc(double(counter) * tickLength_ * 1000.0);
    return uint32_t(uint64_t(std::fmod(ms, 4294967296.0)));
}

double Timer::seconds() {
    lastCounter_ = readCounter_();
    uint32_t elapsed = millisecondsAt(lastCounter_) - baseMilliseconds_;
    return elapsed * 0.001;
}
