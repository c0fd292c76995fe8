/*
 * Keeps a frame count at 44100 Hz and asks the timeline which row that count falls in; advanceTo
 * moves the count only between play and stop.
 */
#include "platform/web/SteppedMusicPlayer.h"

#include <cmath>
#include <string>

#include "core/DataPath.h"
#include "core/FatalError.h"

bool SteppedMusicPlayer::load(const char* path) {
    std::string error;
    if (!readDataFile(path, bytes_, &error, kMaxMusicFileBytes))
        throw FatalError(std::string("music: ") + path + ": " + error);
    if (!timeline_.read(bytes_.data(), bytes_.size(), kRate, error))
        throw FatalError(std::string("music: ") + path + ": " + error);
    position_ = timeline_.afterFrames(0);
    return true;
}

bool SteppedMusicPlayer::play() {
    playing_ = true;
    frames_ = 0;
    position_ = timeline_.afterFrames(0);
    return true;
}

bool SteppedMusicPlayer::stop() {
    playing_ = false;
    return true;
}

void SteppedMusicPlayer::advanceTo(double seconds) {
    if (!playing_ || !std::isfinite(seconds)) return;
    // Rounding rather than truncating keeps a product just under a whole number from losing a
    // frame: 1/60 s gives frame 735.
    int64_t target = int64_t(std::llround(seconds * kRate));
    if (target <= frames_) return;
    frames_ = target;
    position_ = timeline_.afterFrames(frames_);
}
