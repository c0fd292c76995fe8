#include "platform/FrameLimiter.h"

#include <ctime>

namespace {
// How much faster than the refresh a trusted display may present over its first second before
// the limiter takes over, in per cent of the refresh: a quarter when the display names its
// rate, 3 % when 60 Hz is only assumed.
constexpr int64_t kKnownRateTolerance = 125;
constexpr int64_t kAssumedRateTolerance = 103;
// In eighths of a period. A present that comes at least 6/8 of a period after the last one
// without the limiter's help was held by the display (that also covers a display whose real
// refresh is up to a third above the one it names). One that comes in under 2/3 of a period
// was not held; an unproven display is kept to that much apart, and a trusted one that lets
// presents through so fast in a row is no longer trusted. A gap of more than 4 periods is a
// stall of the program's own.
constexpr int64_t kHeldEighths = 6;
constexpr int64_t kStallPeriods = 4;
}  // namespace

void FrameLimiter::sleepFor(int64_t ns) {
    if (ns <= 0) return;
    timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (::nanosleep(&ts, &ts) != 0) {
    }
}

FrameLimiter::FrameLimiter(double hz, bool vsync, Now now, Sleep sleep)
    : now_(now),
      sleep_(sleep),
      period_(int64_t(1e9 / (hz > 0.0 ? hz : 60.0))),
      mode_(vsync ? Mode::Unproven : Mode::Limiting),
      tolerance_(hz > 0.0 ? kKnownRateTolerance : kAssumedRateTolerance) {}

void FrameLimiter::wait() {
    int64_t t = now_();
    const int64_t rushedBelow = period_ * 2 / 3;
    if (last_ >= 0 && mode_ != Mode::Limiting) {
        const int64_t since = t - last_;
        if (since <= kStallPeriods * period_) {
            const bool held = since * 8 >= period_ * kHeldEighths;
            held_ = held ? held_ + 1 : 0;
            rushed_ = held ? 0 : rushed_ + 1;
            if (mode_ == Mode::Unproven) {
                if (held_ >= kPresentsToDecide) {
                    mode_ = Mode::Trusted;
                    watching_ = true;
                    watchStart_ = t;
                    watched_ = 0;
                } else if (rushed_ >= kPresentsToDecide) {
                    mode_ = Mode::Limiting;
                }
            } else if (since < rushedBelow) {
                if (rushed_ >= kPresentsToDecide) mode_ = Mode::Limiting;
            } else {
                rushed_ = 0;  // a trusted display may let a present or two through early
            }
        }
    }
    if (watching_ && mode_ == Mode::Trusted) {
        ++watched_;
        const int64_t span = t - watchStart_;
        if (span >= 1000000000) {
            // More presents than the refresh allows: the vertical blank does not hold them.
            if ((watched_ - 1) * period_ * 100 > span * tolerance_) mode_ = Mode::Limiting;
            watching_ = false;
        }
    }
    const int64_t hold = mode_ == Mode::Limiting ? period_ : mode_ == Mode::Unproven ? rushedBelow : 0;
    if (hold > 0 && last_ >= 0 && t - last_ < hold) {
        sleep_(hold - (t - last_));
        t = now_();
    }
    last_ = t;
}
