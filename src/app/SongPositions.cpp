/*
 * Records the song's order and row at evenly spaced steps, then answers position queries by index.
 * A failed measure leaves the table empty, and moveTo then changes nothing.
 */
#include "app/SongPositions.h"

#include <cmath>

#include "platform/OfflineMusicPlayer.h"

bool SongPositions::measure(const char* path, double stepsPerSecond, double seconds) {
    positions_.clear();
    current_ = Position{};
    steps_ = stepsPerSecond;
    OfflineMusicPlayer player;
    if (!player.load(path) || !player.play()) return false;
    std::vector<int16_t> dropped;
    // Two seconds at 60 steps gives last = 121, so 122 entries with step 0.
    const int64_t last = int64_t(std::ceil(seconds * steps_)) + 1;
    positions_.reserve(size_t(last + 1));
    positions_.push_back({int16_t(player.currentOrder()), int16_t(player.currentRow())});
    for (int64_t n = 1; n <= last; ++n) {
        player.advanceTo(double(n) / steps_);
        dropped.clear();
        player.takeSamples(dropped);
        positions_.push_back({int16_t(player.currentOrder()), int16_t(player.currentRow())});
    }
    return true;
}

void SongPositions::moveTo(double seconds) {
    if (positions_.empty() || !std::isfinite(seconds)) return;
    // The small nudge keeps a time computed as n / steps_ from rounding down to step n - 1.
    int64_t n = int64_t(std::floor(seconds * steps_ + 1e-6));
    if (n < 0) n = 0;
    if (n >= int64_t(positions_.size())) n = int64_t(positions_.size()) - 1;
    current_ = positions_[size_t(n)];
}
