#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "runtime/Clock.h"

// A clock that answers each read with the next time of a script: read n returns times[n].
// Once the script is used up every further read returns its last time (0 for an empty
// script), so a test that reads more often than it planned sees the clock stop, not garbage.
class ScriptedClock : public Clock {
public:
    explicit ScriptedClock(std::vector<double> times) : times_(std::move(times)) {}
    ScriptedClock(std::initializer_list<double> times) : times_(times) {}

    double seconds() override {
        if (times_.empty()) return 0.0;
        double t = times_[next_ < times_.size() ? next_ : times_.size() - 1];
        ++next_;
        return t;
    }

    // How many times the clock has been read.
    std::size_t reads() const { return next_; }

private:
    std::vector<double> times_;
    std::size_t next_ = 0;
};
