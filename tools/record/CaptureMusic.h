#pragma once
#include <functional>

#include "platform/OfflineMusicPlayer.h"

// The device-less player, noting when the show starts and stops the music. The runner starts
// it once everything is initialised, just before the clock: drawing before that (a transition
// preparing its first picture) belongs to no frame. It stops it at its natural end, just before
// it waits for a key, and the capture must know to answer that wait.
class CaptureMusic : public OfflineMusicPlayer {
public:
    // Called when the show starts the music.
    std::function<void()> onPlay;

    bool play() override {
        if (onPlay) onPlay();
        return OfflineMusicPlayer::play();
    }
    bool stop() override {
        stopped_ = true;
        return OfflineMusicPlayer::stop();
    }
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};
