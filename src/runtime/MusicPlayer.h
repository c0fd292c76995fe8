#pragma once

// The runtime's interface to the soundtrack: a tracker module whose position is reported as
// (pattern order, row).
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    virtual bool load(const char* path) = 0;
    virtual bool play() = 0;
    // Interface only: the show always plays from the start; the players implement it and the
    // tests reach it.
    virtual bool playFrom(int order, int row) = 0;
    virtual bool stop() = 0;
    virtual bool release() = 0;
    virtual int currentOrder() = 0;
    virtual int currentRow() = 0;
};
