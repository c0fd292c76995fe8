#include "app/TimelineStrip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/StatusLine.h"
#include "app/Timeline.h"
#include "core/Bitmap.h"

namespace {

constexpr uint32_t kPartShades[2] = {0x00284868u, 0x00385C80u};
constexpr uint32_t kTransitionShade = 0x00181C24u;
constexpr uint32_t kPartText = 0x00C8D8E8u;
constexpr uint32_t kTickFires = 0x00E8E8E8u;
constexpr uint32_t kTickSilent = 0x00505050u;
constexpr uint32_t kLabelText = 0x00A0A0A0u;
constexpr uint32_t kMusicEnd = 0x00804040u;

// Writes text with the status line's letters into pixels (stride w) at (x, y), over what is
// there; letters that do not fit inside [x, limit) are left out.
void putText(std::vector<uint32_t>& pixels, int w, int rows, int x, int y, int limit, const std::string& text,
             uint32_t colour) {
    const int advance = statusline::kAdvance;
    const int fit = std::max(0, (std::min(limit, w) - x + advance - statusline::kGlyphWidth) / advance);
    const std::string shown = text.substr(0, size_t(std::min<int>(fit, int(text.size()))));
    if (shown.empty()) return;
    const int textW = int(shown.size()) * advance;
    std::vector<uint32_t> scratch(size_t(textW) * statusline::kGlyphHeight, 0u);
    Bitmap view;
    view.setView(scratch.data(), textW, statusline::kGlyphHeight);
    statusline::draw(view, 0, statusline::kGlyphHeight, 0, shown.c_str(), colour);
    for (int r = 0; r < statusline::kGlyphHeight; ++r) {
        if (y + r < 0 || y + r >= rows) continue;
        for (int c = 0; c < textW; ++c) {
            const uint32_t p = scratch[size_t(r) * size_t(textW) + size_t(c)];
            if (p && x + c >= 0 && x + c < w) pixels[size_t(y + r) * size_t(w) + size_t(x + c)] = p;
        }
    }
}

void fillBox(std::vector<uint32_t>& pixels, int w, int x0, int x1, int y0, int y1, uint32_t colour) {
    x0 = std::max(0, x0);
    x1 = std::min(w, x1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = colour;
}

}  // namespace

void TimelineStrip::prepare(Timeline& timeline, int width) {
    timeline_ = &timeline;
    width_ = std::max(0, width);
    timeline.layout(kMargin, std::max(0, width_ - 2 * kMargin), statusline::kAdvance);
    still_.assign(size_t(width_) * kRows, 0u);
    if (width_ == 0) return;
    const int w = width_;

    // Spans: each covers its columns up to the next span's first column.
    int shade = 0;
    for (const Timeline::Span& span : timeline.spans()) {
        const int x0 = timeline.columnOf(span.start);
        const int x1 = std::max(x0 + 1, timeline.columnOf(span.end));
        const uint32_t colour = span.transition ? kTransitionShade : kPartShades[shade++ & 1];
        fillBox(still_, w, x0, x1, kSpanTop, kSpanTop + kSpanRows, colour);
        // The part's name where it fits, else its number in show order (as --part counts).
        if (!span.transition) {
            std::string text = span.label;
            if (text.empty() || 3 + int(text.size()) * statusline::kAdvance > x1 - x0)
                text = std::to_string(span.part + 1);
            putText(still_, w, kRows, x0 + 3, kSpanTop + (kSpanRows - statusline::kGlyphHeight) / 2, x1 - 1, text,
                    kPartText);
        }
    }
    // Past the end of the music nothing changes position any more: a mark where it stops.
    if (timeline.musicEnd() > 0.0 && timeline.musicEnd() < timeline.end()) {
        const int x = timeline.columnOf(timeline.musicEnd());
        fillBox(still_, w, x, x + 1, kSpanTop, kLabelTop, kMusicEnd);
    }
    // Ticks: the silent ones first, so a firing one on the same column shows.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Timeline::Tick& tick : timeline.ticks()) {
            if (tick.x < 0 || tick.fires != (pass == 1)) continue;
            fillBox(still_, w, tick.x, tick.x + 1, kTickTop, kTickTop + kTickRows,
                    tick.fires ? kTickFires : kTickSilent);
            if (tick.labelled) {
                fillBox(still_, w, tick.x, tick.x + 1, kLabelTop, kLabelTop + 2, kTickFires);
                putText(still_, w, kRows, tick.x + 2, kLabelTop + 1, w, tick.name, kLabelText);
            }
        }
    }
}

void TimelineStrip::draw(Bitmap& target, int top, double seconds) const {
    if (!target.pixels || target.width != width_ || width_ == 0) return;
    const int first = std::max(0, top), end = std::min(target.height, top + kRows);
    if (first >= end) return;
    std::memcpy(target.pixels + size_t(first) * size_t(width_), still_.data() + size_t(first - top) * size_t(width_),
                size_t(end - first) * size_t(width_) * sizeof(uint32_t));
    if (!timeline_) return;
    const int x = timeline_->columnOf(seconds);
    for (int y = std::max(first, top + kSpanTop - 2); y < std::min(end, top + kLabelTop); ++y) {
        uint32_t* row = target.pixels + size_t(y) * size_t(width_);
        row[x] = kCursorColour;
        if (y < top + kSpanTop && x + 1 < width_) row[x + 1] = kCursorColour;  // a flag on top
        if (y < top + kSpanTop && x > 0) row[x - 1] = kCursorColour;
    }
}
