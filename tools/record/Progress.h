#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// The capture's progress on standard error: frames done of how many, frames per second and
// the time left, redrawn in place a few times a second when standard error is a terminal and
// silent otherwise (a log must not fill with carriage returns). The closing line is always
// printed: it reports what the capture cost, in frames per second.
class Progress {
public:
    // total: frames the capture expects to render, or a negative number when it cannot know.
    explicit Progress(std::FILE* out = stderr);

    void setTotal(int64_t total) { total_ = total; }
    // Called after every frame rendered (written or not).
    void frameDone(int64_t framesRendered);
    // The closing line; what names what was written.
    void finish(int64_t framesRendered, const char* what);

    // The live line after seconds of capture: frames done (of total, when known) and the
    // rate; the time left only once kSettleSeconds have been measured, since the first
    // frames (start-up, the first parts) say little about the rest.
    static std::string status(int64_t framesRendered, int64_t total, double seconds);
    static constexpr double kSettleSeconds = 3.0;

private:
    using Clock = std::chrono::steady_clock;
    double elapsed() const;

    std::FILE* out_;
    bool live_;
    int64_t total_ = -1;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
};
