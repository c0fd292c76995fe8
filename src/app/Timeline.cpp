/*
 * Turns a show's schedule and sync tables into spans and time-sorted ticks, then into pixel
 * columns. Both rebuild forms end in build, which finishes by calling layout with the strip last
 * used, so a rebuilt model is placed at once. The column and time conversions share end_ and the
 * strip's bounds, and the event searches rely on the ticks' order.
 */
#include "app/Timeline.h"

#include <algorithm>
#include <cmath>

#include "app/Show.h"
#include "platform/ModuleRenderer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/Transition.h"
#include "script/ActionTable.h"

void Timeline::rebuild(const Demo& demo, ModuleRenderer* song) {
    auto positionTime = [song](int order, int row) -> double {
        const int pattern = song ? song->orderPattern(order) : -1;
        if (pattern < 0 || row >= song->patternRows(pattern)) return -1.0;
        return song->secondsOf(order, row);
    };
    rebuild(demo, positionTime, song ? song->durationSeconds() : 0.0);
}

void Timeline::rebuild(const Demo& demo, const PositionTime& positionTime, double musicEnd) {
    std::vector<PartInput> parts;
    // The runner moves from part to part as their ends pass, so a part takes the screen at the
    // latest end before it, and one whose end lies at or before that never draws.
    double screen = 0.0;
    for (int i = 0; i < demo.partCount; ++i) {
        const DemoPart* part = demo.parts[i];
        PartInput in;
        // The names --part takes, which a maker types; a part beyond them goes by its own label.
        in.name = i < kShowParts ? kShowPartNames[i] : part->label ? part->label : "";
        in.screen = screen;
        in.end = part->end;
        const Transition* out = demo.outgoing(i);
        // A transition due to start after the part's own end counts as a cut.
        in.aloneEnd = out ? std::min<double>(out->start, part->end) : part->end;
        in.actions = part->actions;
        parts.push_back(std::move(in));
        screen = std::max(screen, double(part->end));
    }
    build(parts, Demo::kIntroEnd, positionTime, musicEnd);
}

void Timeline::build(const std::vector<PartInput>& parts, double introEnd, const PositionTime& positionTime,
                     double musicEnd) {
    spans_.clear();
    ticks_.clear();
    musicEnd_ = musicEnd;
    end_ = parts.empty() ? 0.0 : introEnd;
    auto addSpan = [this](double start, double end, int part, bool transition, const std::string& label) {
        // Empty or backward spans are dropped here, so the calls below need not check their
        // bounds.
        if (end > start) spans_.push_back(Span{start, end, part, transition, label});
    };
    if (!parts.empty()) addSpan(0.0, introEnd, -1, true, "");

    for (size_t i = 0; i < parts.size(); ++i) {
        const PartInput& p = parts[i];
        const int index = int(i);
        // The first part draws under the intro's fade until the fade ends; events wait for it.
        const double from = i == 0 ? std::max(p.screen, introEnd) : p.screen;
        const double aloneEnd = std::min(p.aloneEnd, p.end);
        addSpan(from, aloneEnd, index, false, p.name);
        // A part on screen from 10 with its transition at 20 and its end at 24 gives 10 to 20
        // alone and 20 to 24 in transition. If the transition was due before the part took the
        // screen, its span starts at the takeover instead.
        addSpan(std::max(from, aloneEnd), p.end, index, true, "");
        end_ = std::max(end_, p.end);

        if (!p.actions) continue;
        for (int order = 0; order < ActionTable::kOrders; ++order) {
            for (int row = 0; row < ActionTable::kRows; ++row) {
                const int action = p.actions->lookup(order, row);
                if (action < 0) continue;
                Tick tick;
                tick.part = index;
                tick.order = order;
                tick.row = row;
                const char* name = p.actions->actionName(action);
                tick.name = name ? name : "";
                const double t = positionTime(order, row);
                tick.time = t;
                // The end is exclusive: an event exactly at aloneEnd belongs to the transition and
                // does not fire. Ticks that fail this test are still kept, with fires false.
                tick.fires = t >= 0.0 && t < musicEnd && t >= from && t < aloneEnd;
                // A position the song never reaches has no time to stand at.
                if (t >= 0.0) ticks_.push_back(std::move(tick));
            }
        }
    }
    // Stable, so ticks at the same time stay in part order, then in song order.
    std::stable_sort(ticks_.begin(), ticks_.end(), [](const Tick& a, const Tick& b) { return a.time < b.time; });
    layout(left_, width_, advance_);
}

void Timeline::layout(int left, int width, int advance) {
    left_ = left;
    width_ = std::max(0, width);
    advance_ = advance;
    // One letter before the strip, so the spacing test below cannot reject the first name.
    int labelEnd = left_ - advance;  // where the last name drawn ends
    for (Tick& tick : ticks_) {
        tick.labelled = false;
        tick.x = -1;
        // columnOf clamps, so without this test later ticks would pile up on the last column.
        if (width_ <= 0 || tick.time > end_) continue;
        tick.x = columnOf(tick.time);
        const int textWidth = int(tick.name.size()) * advance;
        const int textLeft = tick.x + 2;
        // With advance 6, a five-letter name at column 100 covers 102 to 132, so the next name
        // must start at 138 or later, which means a tick at 136 or beyond.
        if (tick.fires && textWidth > 0 && textLeft >= labelEnd + advance && textLeft + textWidth <= left_ + width_) {
            tick.labelled = true;
            labelEnd = textLeft + textWidth;
        }
    }
}

int Timeline::columnOf(double seconds) const {
    if (width_ <= 0) return left_;
    if (!(end_ > 0.0)) return left_;
    const double f = std::min(1.0, std::max(0.0, seconds / end_));
    // Scaling by width_ - 1 puts time 0 on the first column and end_ on the last: 25 s of 50 in
    // 101 columns lands 50 from the left.
    return left_ + int(std::lround(f * (width_ - 1)));
}

double Timeline::timeAt(int x) const {
    // A single column would make the divisor below zero.
    if (width_ <= 1 || !(end_ > 0.0)) return 0.0;
    const double f = double(std::min(left_ + width_ - 1, std::max(left_, x)) - left_) / double(width_ - 1);
    return f * end_;
}

// The margin steps over an event that is practically at the current time: from 9.98 s with 0.05,
// one at 10.00 is passed over for the next.
double Timeline::nextEvent(double seconds, double margin) const {
    for (const Tick& tick : ticks_)
        if (tick.fires && tick.time > seconds + margin) return tick.time;
    return -1.0;
}

double Timeline::previousEvent(double seconds, double margin) const {
    for (auto it = ticks_.rbegin(); it != ticks_.rend(); ++it)
        if (it->fires && it->time < seconds - margin) return it->time;
    return -1.0;
}
