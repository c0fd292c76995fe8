#pragma once
#include "platform/OfflineMusicPlayer.h"

// The device-less player, noting when the show stops the music: the runner does that at its
// natural end, just before it waits for a key, and the capture must know to answer that wait.
class CaptureMusic : public OfflineMusicPlayer {
public:
    bool stop() override {
        stopped_ = true;
        return OfflineMusicPlayer::stop();
    }
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};
