#pragma once
#include <cstdint>
#include <vector>

#include "platform/HeardPosition.h"
#include "runtime/MusicPlayer.h"

// The music in a page: the module plays in the page's AudioWorklet player, which reports
// (song time, order, row) after every block it renders. The position given to the show is the
// row at the song time now being heard, looked up among those reports.
class WorkletMusicPlayer : public MusicPlayer {
public:
    // Hands the module's bytes to the page's player (bytes already read, e.g. by the stepped
    // player); load(path) reads them itself.
    void loadBytes(const std::vector<unsigned char>& bytes);
    bool load(const char* path) override;
    // Starts the song from its beginning.
    bool play() override { return playAt(0.0, 0, 0); }
    bool playFrom(int order, int row) override { return false; }
    // Starts the song at song time seconds, where the position is (order, row).
    bool playAt(double seconds, int order, int row);
    bool stop() override;
    bool release() override { return true; }
    int currentOrder() override { return current_.order; }
    int currentRow() override { return current_.row; }

    // Where the song ends. The worklet's player fades out past the end while reporting
    // (0, 0); reports after the end are ignored, so the position stays on the last row.
    void setSongLength(double seconds) { songSeconds_ = seconds; }
    // A progress report from the worklet: after rendering up to song time seconds at rate
    // frames per second, the player was on (order, row).
    void progress(double seconds, int order, int row, int rate);
    // The song time now heard; the position the show sees is the row there.
    void hear(double seconds);

private:
    HeardPosition heard_;
    HeardPosition::Position current_;
    int rate_ = 48000;
    double songSeconds_ = -1.0;  // unknown: every report counts
    bool playing_ = false;
};
