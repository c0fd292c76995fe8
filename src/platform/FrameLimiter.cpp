#include "platform/FrameLimiter.h"

#include <ctime>

namespace {
// How much faster than the refresh a vsync display may present over its first second before
// the limiter takes over, in per cent of the refresh: a quarter when the display names its
// rate, 3 % when 60 Hz is only assumed.
constexpr int64_t kKnownRateTolerance = 125;
constexpr int64_t kAssumedRateTolerance = 103;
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
      limiting_(!vsync),
      watching_(vsync),
      tolerance_(hz > 0.0 ? kKnownRateTolerance : kAssumedRateTolerance) {}

void FrameLimiter::wait() {
    int64_t t = now_();
    if (watching_) {
        if (watched_ == 0) watchStart_ = t;
        ++watched_;
        int64_t span = t - watchStart_;
        if (span >= 1000000000) {
            // More presents than the refresh allows: the vertical blank does not hold them.
            if ((watched_ - 1) * period_ * 100 > span * tolerance_) limiting_ = true;
            watching_ = false;
        }
    }
    if (limiting_ && last_ >= 0 && t - last_ < period_) {
        sleep_(period_ - (t - last_));
        t = now_();
    }
    last_ = t;
}
