#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// When each row of an XM module starts, worked out from the module's own timing: the default
// speed and BPM, Fxx speed and tempo changes, Bxx position jumps, Dxx pattern breaks and EEx
// pattern delays. It answers the position a player reports after rendering a number of sample
// frames (the row of the last frame rendered), so a show can be stepped without rendering any
// sound. A tick lasts rate * 2.5 / BPM frames rounded down, as the player counts it.
//
// The song is played once: it ends after its last order, at an end marker, or where a jump
// comes back to a row already played. Pattern loops (E6x) are not followed.
class ModuleTimeline {
public:
    struct Position {
        int order = 0;
        int row = 0;
    };

    // Reads the module; false with the reason in error when it is not an XM file this reader
    // can follow (the timeline is then empty and reports (0, 0)).
    bool read(const uint8_t* data, std::size_t size, int rate, std::string& error);

    // The position after rendering `frames` sample frames: (0, 0) before anything is
    // rendered, the last row once the song has ended.
    Position afterFrames(int64_t frames) const;
    // The first sample frame of the song's order `order` (where a player seeking to the
    // pattern starts), or -1 when the song never plays that order.
    int64_t orderStart(int order) const;
    // Frames in the whole song.
    int64_t length() const { return length_; }
    // Rows played in the song (a delayed row counts once).
    std::size_t rows() const { return rows_.size(); }

private:
    struct Row {
        int64_t start;  // first sample frame of the row
        Position position;
    };
    std::vector<Row> rows_;
    int64_t length_ = 0;
};
