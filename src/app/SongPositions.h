#pragma once
#include <cstdint>
#include <vector>

#include "runtime/MusicPlayer.h"

// The song's position at every step of a replay's clock (n / 60 s), worked out once by playing
// the module through without a device: a replay that asks it instead of rendering the song
// again spends nothing on sound. Positions are those the device-less player reports after
// rendering up to each step's time. Only the position is played: load and play do nothing.
class SongPositions : public MusicPlayer {
public:
    // Plays the module at path through up to `seconds`, a step at a time; false when it cannot
    // be read (the caller has checked it). Past the last step the last position is reported.
    bool measure(const char* path, double stepsPerSecond, double seconds);
    bool ready() const { return !positions_.empty(); }

    // The position reported from now on: the step at or just before this time.
    void moveTo(double seconds);

    bool load(const char*) override { return true; }
    bool play() override { return true; }
    bool playFrom(int, int) override { return true; }
    bool stop() override { return true; }
    bool release() override { return true; }
    int currentOrder() override { return current_.order; }
    int currentRow() override { return current_.row; }

private:
    struct Position {
        int16_t order = 0, row = 0;
    };
    std::vector<Position> positions_;  // [n]: after rendering up to step n
    double steps_ = 60.0;
    Position current_;
};
