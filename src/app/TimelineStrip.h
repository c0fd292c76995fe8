#pragma once
#include <cstdint>
#include <vector>

class Bitmap;
class Timeline;

// The timeline drawn into a band of the display: a row of spans (each part alone in its own
// shade with its name where it fits, transitions darker), under it a tick for every sync event
// (bright where the part fires it, dim where it never does) and the names that have room, and
// the current time as a cursor across them. What does not move is drawn once (prepare) into a
// picture of the band; each frame copies that picture and draws the cursor, allocating nothing.
class TimelineStrip {
public:
    static constexpr int kRows = 30;  // the band's height
    // Inside the band: the spans' row, the ticks' and the names'.
    static constexpr int kSpanTop = 2, kSpanRows = 11;
    static constexpr int kTickTop = kSpanTop + kSpanRows, kTickRows = 6;
    static constexpr int kLabelTop = kTickTop + kTickRows, kLabelRows = 9;
    // The columns kept free on either side (the status line's text starts there too).
    static constexpr int kMargin = 8;
    static constexpr uint32_t kCursorColour = 0x00FFD040u;

    // Lays the timeline out across a band `width` pixels wide and draws its still picture.
    // Call again after the timeline is rebuilt.
    void prepare(Timeline& timeline, int width);
    // Draws the band at rows [top, top + kRows) of target with the cursor at `seconds`.
    void draw(Bitmap& target, int top, double seconds) const;
    // Whether the display row y of a band drawn at top lies in it.
    static bool contains(int top, int y) { return y >= top && y < top + kRows; }

private:
    const Timeline* timeline_ = nullptr;
    int width_ = 0;
    std::vector<uint32_t> still_;  // width_ x kRows
};
