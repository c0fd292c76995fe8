/*
 * Matches the row reports of the page's player, which run ahead of the sound, with the song time
 * now heard. playAt resets the history, progress adds reports to it, and hear looks up the row
 * that currentOrder and currentRow return. Both progress and hear do nothing unless playing_ is
 * set.
 */
#include "platform/web/WorkletMusicPlayer.h"

#include <cmath>
#include <string>

#include "core/DataPath.h"
#include "core/FatalError.h"
#include "platform/web/PageBridge.h"

void WorkletMusicPlayer::loadBytes(const std::vector<unsigned char>& bytes) {
    page::musicLoad(bytes.data(), bytes.size());
}

bool WorkletMusicPlayer::load(const char* path) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readDataFile(path, bytes, &error, kMaxMusicFileBytes))
        throw FatalError(std::string("music: ") + path + ": " + error);
    loadBytes(bytes);
    return true;
}

bool WorkletMusicPlayer::playAt(double seconds, int order, int row) {
    // Until the worklet reports, the song is where it was started.
    heard_.reset(order, row);
    current_ = HeardPosition::Position{order, row};
    playing_ = true;
    page::musicPlay(seconds);
    return true;
}

bool WorkletMusicPlayer::stop() {
    if (playing_) page::musicStop();
    playing_ = false;
    return true;
}

void WorkletMusicPlayer::progress(double seconds, int order, int row, int rate) {
    if (!playing_ || !std::isfinite(seconds) || rate <= 0) return;
    if (songSeconds_ >= 0.0 && seconds > songSeconds_) return;
    rate_ = rate;
    heard_.rendered(int64_t(std::llround(seconds * rate)), order, row);
}

void WorkletMusicPlayer::hear(double seconds) {
    if (!playing_ || !std::isfinite(seconds) || seconds < 0.0) return;
    // Heard time becomes frames at the rate of the last accepted report, so both sides count
    // alike: 0.5 s at 48000 is frame 24000.
    current_ = heard_.at(int64_t(std::llround(seconds * rate_)));
}
