#pragma once
#include <cstdint>
#include <vector>

#include "platform/OfflineMusicPlayer.h"
#include "runtime/MusicPlayer.h"

class Clock;

// The show's music without a sound device: the device-less player, rendered up to the show
// clock's time whenever the position is asked for, so every event fires when it would with
// sound. The samples are dropped.
class MutedMusic : public MusicPlayer {
public:
    explicit MutedMusic(Clock& clock) : clock_(clock) {}

    bool load(const char* path) override { return player_.load(path); }
    bool play() override { return player_.play(); }
    bool playFrom(int order, int row) override { return player_.playFrom(order, row); }
    bool stop() override { return player_.stop(); }
    bool release() override { return player_.release(); }
    int currentOrder() override;
    int currentRow() override;

    // The song moves to this show time (a seek).
    void seekSeconds(double seconds) { player_.seekSeconds(seconds); }

private:
    void follow();

    Clock& clock_;
    OfflineMusicPlayer player_;
    std::vector<int16_t> dropped_;
};
