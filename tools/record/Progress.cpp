/*
 * Times a capture from construction on a steady clock and turns frame counts into text. frameDone
 * hands its count and the elapsed time to status, which builds the live line from its arguments
 * alone; finish works out the rate over the whole run. Between redraws only the time of the last
 * one changes.
 */
#include "Progress.h"

#include <unistd.h>

namespace {
// Redraws per second: enough to look alive, few enough to cost nothing.
constexpr double kRedrawSeconds = 0.25;
}  // namespace

// lastDrawn_ copies start_, so start_ must stay declared first.
Progress::Progress(std::FILE* out)
    : out_(out), live_(::isatty(::fileno(out)) != 0), start_(Clock::now()), lastDrawn_(start_) {}

double Progress::elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

std::string Progress::status(int64_t frames, int64_t total, double seconds) {
    double rate = seconds > 0.0 ? double(frames) / seconds : 0.0;
    char text[160];
    if (total > 0) {
        int n = std::snprintf(text, sizeof text, "vellatrox-record: frame %lld of %lld, %.1f frames/s",
                              (long long)frames, (long long)total, rate);
        // 300 of 1200 frames after 10 s give 30 frames/s and ", 0:30 left". snprintf returns the
        // length it wanted, so n is checked before it serves as an offset.
        if (seconds >= kSettleSeconds && rate > 0.0 && n > 0 && size_t(n) < sizeof text) {
            double left = double(total - frames) / rate;
            if (left < 0.0) left = 0.0;
            std::snprintf(text + n, sizeof text - size_t(n), ", %d:%02d left", int(left) / 60,
                          int(left) % 60);
        }
    } else {
        std::snprintf(text, sizeof text, "vellatrox-record: frame %lld, %.1f frames/s", (long long)frames,
                      rate);
    }
    return text;
}

void Progress::frameDone(int64_t frames) {
    if (!live_) return;
    Clock::time_point now = Clock::now();
    if (std::chrono::duration<double>(now - lastDrawn_).count() < kRedrawSeconds) return;
    lastDrawn_ = now;
    // The escape clears what a longer earlier line left behind.
    std::fprintf(out_, "\r%s\033[K", status(frames, total_, elapsed()).c_str());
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
