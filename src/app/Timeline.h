#pragma once
#include <functional>
#include <string>
#include <vector>

class ActionTable;
class Demo;
class ModuleRenderer;

// What the timeline strip shows of a show, as plain numbers: the spans in which each part
// draws alone and each transition (the intro's fade among them) draws, the sync events of the
// parts' tables at the show times they fire, and where those go across a strip of pixels
// (ticks, the labels that have room, and the time under any column).
//
// The model is built once per show (rebuild) and laid out once per strip width (layout); the
// frame loop only reads it.
class Timeline {
public:
    // The time of a music position in seconds from the start of the song, or a negative value
    // when the song never plays it (an order past its end, a row past its pattern's end). The
    // music starts with the show, so a song time is a show time.
    using PositionTime = std::function<double(int order, int row)>;

    // A part's schedule and table as the show plays them.
    struct PartInput {
        std::string name;
        double screen = 0.0;      // when the part takes the screen (the end of the one before)
        double end = 0.0;         // its own end (the time script's)
        double aloneEnd = 0.0;    // when its outgoing transition starts (end when it cuts)
        const ActionTable* actions = nullptr;  // null: a part without sync events
    };

    struct Span {
        double start = 0.0, end = 0.0;
        int part = -1;            // the part drawing alone, or the part a transition leaves (-1: intro)
        bool transition = false;  // a transition (or the intro's fade) rather than a part alone
        std::string label;        // the part's name; empty for a transition
    };

    struct Tick {
        double time = 0.0;  // show time of the position
        int part = 0;
        int order = 0, row = 0;
        std::string name;  // the action's name
        // The part fires it: the time lies where the part draws alone. A position that falls
        // in a transition, outside the part or past the music is never looked up.
        bool fires = false;
        // After layout: the column (-1: past the strip's end) and whether its name is drawn.
        int x = -1;
        bool labelled = false;
    };

    // Builds the model from a show whose time script has been read and whose parts are
    // initialised (their tables loaded), the intro ending at introEnd.
    void rebuild(const Demo& demo, const PositionTime& positionTime, double musicEnd);
    // The same with the positions' times read from the song (none: no event is ever reached).
    void rebuild(const Demo& demo, ModuleRenderer* song);
    // The same from the parts' schedules directly (what rebuild reads out of the show).
    void build(const std::vector<PartInput>& parts, double introEnd, const PositionTime& positionTime,
               double musicEnd);

    // Places the model across `width` columns from `left`: the strip covers show time 0 to
    // end(). Names go to the right of their ticks, from the left: a name is drawn when it
    // starts a letter's width past the name before it and ends inside the strip; advance is
    // the width of one letter. Ticks past end() get no column.
    void layout(int left, int width, int advance);

    // The last time anything happens: the end of the last part (at least the intro's end).
    double end() const { return end_; }
    double musicEnd() const { return musicEnd_; }
    const std::vector<Span>& spans() const { return spans_; }
    const std::vector<Tick>& ticks() const { return ticks_; }

    // The column of a show time (clamped to the strip), and the show time under a column.
    int columnOf(double seconds) const;
    double timeAt(int x) const;
    // The first firing event after `seconds` (further than `margin` past it), or the last one
    // before it; negative when there is none.
    double nextEvent(double seconds, double margin = 0.05) const;
    double previousEvent(double seconds, double margin = 0.05) const;

    int left() const { return left_; }
    int width() const { return width_; }

private:
    std::vector<Span> spans_;
    std::vector<Tick> ticks_;  // in time order
    double end_ = 0.0;
    double musicEnd_ = 0.0;
    int left_ = 0, width_ = 0, advance_ = 1;
};
