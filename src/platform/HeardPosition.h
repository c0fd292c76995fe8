#pragma once
#include <cstdint>

// Which row is at the speaker. Audio is rendered ahead of what is heard, and libopenmpt only
// knows the row of the last frame it rendered, so the renderer records each row change as
// (first rendered frame known to be in it, order, row) and the listener looks up the frame now
// being heard. Only row changes are kept: a ring of 64 holds seconds of music, far more than
// any audio buffer.
class HeardPosition {
public:
    struct Position {
        int order = 0;
        int row = 0;
    };

    // Forgets everything: the song (re)starts at frame 0 with this position.
    void reset(int order, int row);
    // After rendering frames up to (not including) endFrame, the last of them was in
    // (order, row).
    void rendered(int64_t endFrame, int order, int row);
    // The position of frame f. Frames before the oldest entry kept report that entry.
    Position at(int64_t frame) const;

private:
    struct Entry {
        int64_t frame;
        Position position;
    };
    static constexpr int kSize = 64;

    Entry ring_[kSize] = {};
    int newest_ = 0;  // index of the newest entry
    int count_ = 1;
};
