#pragma once
#include <cstdint>
#include <vector>

#include "platform/web/ModuleTimeline.h"
#include "runtime/MusicPlayer.h"

// The music position of a stepped show, without sound: the module's timeline at the show time
// the caller advances to, as the device-less native player would report it after rendering
// that far at 44100 Hz.
class SteppedMusicPlayer : public MusicPlayer {
public:
    static constexpr int kRate = 44100;

    // Reads the module through the data path rules; a missing file or one whose timing cannot
    // be followed throws FatalError naming the file.
    bool load(const char* path) override;
    bool play() override;
    bool playFrom(int order, int row) override { return play(); }
    bool stop() override;
    bool release() override { return true; }
    int currentOrder() override { return position_.order; }
    int currentRow() override { return position_.row; }

    // Moves the song to show time seconds (counted from play); earlier times change nothing.
    void advanceTo(double seconds);
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    // Where the song's order `order` starts in seconds, or -1 when the song never plays it.
    double orderSeconds(int order) const {
        int64_t f = timeline_.orderStart(order);
        return f < 0 ? -1.0 : double(f) / kRate;
    }
    // The song's length in seconds, as the timeline has it.
    double songSeconds() const { return double(timeline_.length()) / kRate; }

private:
    std::vector<unsigned char> bytes_;
    ModuleTimeline timeline_;
    ModuleTimeline::Position position_;
    bool playing_ = false;
    int64_t frames_ = 0;
};
