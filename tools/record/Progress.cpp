#include "Progress.h"

#include <unistd.h>

namespace {
// Redraws per second: enough to look alive, few enough to cost nothing.
constexpr double kRedrawSeconds = 0.25;
}

Progress::Progress(std::FILE* out)
    : out_(out), live_(::isatty(::fileno(out)) != 0), start_(Clock::now()), lastDrawn_(start_) {}

double Progress::elapsed() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void Progress::frameDone(int64_t frames) {
    if (!live_) return;
    Clock::time_point now = Clock::now();
    if (std::chrono::duration<double>(now - lastDrawn_).count() < kRedrawSeconds) return;
    lastDrawn_ = now;
    double seconds = elapsed();
    double rate = seconds > 0.0 ? double(frames) / seconds : 0.0;
    if (total_ > 0) {
        double left = rate > 0.0 ? double(total_ - frames) / rate : 0.0;
        if (left < 0.0) left = 0.0;
        std::fprintf(out_, "\rvellatrox-record: frame %lld of %lld, %.1f frames/s, %d:%02d left\033[K",
                     (long long)frames, (long long)total_, rate, int(left) / 60, int(left) % 60);
    } else {
        std::fprintf(out_, "\rvellatrox-record: frame %lld, %.1f frames/s\033[K", (long long)frames, rate);
    }
    std::fflush(out_);
}

void Progress::finish(int64_t frames, const char* what) {
    double seconds = elapsed();
    double rate = seconds > 0.0 ? double(frames) / seconds : 0.0;
    if (live_) std::fprintf(out_, "\r\033[K");
    std::fprintf(out_, "vellatrox-record: %lld frames rendered in %.1f s, %.1f frames per second; wrote %s\n",
                 (long long)frames, seconds, rate, what);
    std::fflush(out_);
}
