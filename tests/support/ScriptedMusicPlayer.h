#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/MusicPlayer.h"

struct CallLog;

// A soundtrack without sound: the position it reports comes from a script. Either a list of
// positions, one per frame (the runtime asks for the order, then the row: each order query
// moves to the next entry, the last one repeats), or a function, e.g. of a clock the test also
// drives.
class ScriptedMusicPlayer : public MusicPlayer {
public:
    struct Position {
        int order;
        int row;
    };

    explicit ScriptedMusicPlayer(CallLog* log = nullptr) : log_(log) {}

    void positionsPerFrame(std::vector<Position> positions);
    void positionsFrom(std::function<Position()> source) { source_ = std::move(source); }

    bool load(const char* path) override;
    bool play() override;
    bool playFrom(int order, int row) override;
    bool stop() override;
    bool release() override;
    int currentOrder() override;
    int currentRow() override;

    int positionQueries() const { return queries_; }

private:
    CallLog* log_;
    std::function<Position()> source_;
    std::vector<Position> script_;
    Position current_{0, 0};
    size_t next_ = 0;
    int queries_ = 0;
};
