#include "platform/web/ModuleTimeline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kHeaderStart = 60;
constexpr int kMaxChannels = 64;
constexpr int kMaxRows = 256;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The timing effects of one row, taken from every channel's cell.
struct RowEffects {
    int speed = 0;      // Fxx below 0x20
    int bpm = 0;        // Fxx from 0x20
    int jump = -1;      // Bxx: the order to go to
    int breakRow = -1;  // Dxx: the row of the next order to go to
    int delay = 0;      // EEx: extra repeats of the row
};

struct Pattern {
    int rows = 64;
    std::vector<RowEffects> effects;  // one per row; empty for a pattern without data
};

void note(RowEffects& e, int type, int param) {
    switch (type) {
        case 0x0F:
            if (param == 0) break;
            if (param < 0x20) e.speed = param;
            else e.bpm = param;
            break;
        case 0x0B: e.jump = param; break;
        case 0x0D:
            // The parameter is written as two decimal digits.
            e.breakRow = (param >> 4) * 10 + (param & 0x0F);
            break;
        case 0x0E:
            if ((param >> 4) == 0x0E && e.delay == 0) e.delay = param & 0x0F;
            break;
    }
}

// Reads the cells of one pattern's packed data; false when they run past the data.
bool readCells(const uint8_t* p, std::size_t size, int channels, Pattern& pattern) {
    pattern.effects.assign(std::size_t(pattern.rows), RowEffects{});
    std::size_t at = 0;
    for (int row = 0; row < pattern.rows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            if (at >= size) return false;
            uint8_t flags = p[at];
            uint8_t cell[5] = {0, 0, 0, 0, 0};
            if (flags & 0x80) {
                ++at;
                for (int k = 0; k < 5; ++k) {
                    if (!(flags & (1 << k))) continue;
                    if (at >= size) return false;
                    cell[k] = p[at++];
                }
            } else {
                if (at + 5 > size) return false;
                std::copy_n(p + at, 5, cell);
                at += 5;
            }
            note(pattern.effects[std::size_t(row)], cell[3], cell[4]);
        }
    }
    return true;
}

}  // namespace

bool ModuleTimeline::read(const uint8_t* data, std::size_t size, int rate, std::string& error) {
    rows_.clear();
    length_ = 0;
    static const char kMagic[] = "Extended Module: ";
    if (!data || size < kHeaderStart + 20 + 256 || !std::equal(kMagic, kMagic + 17, data)) {
        error = "not an XM module";
        return false;
    }
    if (rate <= 0) {
        error = "no sample rate";
        return false;
    }
    const uint8_t* h = data + kHeaderStart;
    uint32_t headerSize = u32(h);
    int songLength = std::min<int>(u16(h + 4), 256);
    int channels = u16(h + 8);
    int patternCount = u16(h + 10);
    int speed = u16(h + 16);
    int bpm = u16(h + 18);
    const uint8_t* orders = h + 20;
    if (channels < 1 || channels > kMaxChannels || patternCount > 256) {
        error = "the header's channel or pattern count is out of range";
        return false;
    }

    std::vector<Pattern> patterns(static_cast<std::size_t>(patternCount));
    // Offsets in 64 bits: a header or pattern length near 4 GiB must not wrap round a 32-bit
    // size_t (WebAssembly's) back into the file.
    const uint64_t end = size;
    uint64_t at = kHeaderStart + uint64_t(headerSize);
    for (Pattern& pattern : patterns) {
        if (at + 9 > end) {
            error = "a pattern header runs past the end of the file";
            return false;
        }
        uint32_t length = u32(data + at);
        int rows = u16(data + at + 5);
        uint16_t packed = u16(data + at + 7);
        if (length < 9 || rows < 1 || rows > kMaxRows || at + length + packed > end) {
            error = "a pattern's header is out of range";
            return false;
        }
        pattern.rows = rows;
        if (packed > 0 && !readCells(data + at + length, packed, channels, pattern)) {
            error = "a pattern's cells run past its data";
            return false;
        }
        at += uint64_t(length) + packed;
    }

    if (speed < 1) speed = 6;
    if (bpm < 32) bpm = 125;
    std::vector<bool> played(256u * kMaxRows, false);
    int64_t frame = 0;
    int order = 0, row = 0;
    while (order < songLength) {
        int index = orders[order];
        if (index == 0xFE) {  // a skip marker
            ++order;
            row = 0;
            continue;
        }
        if (index == 0xFF) break;  // the end marker
        // An order naming a pattern the file does not hold plays an empty 64-row pattern.
        static const Pattern kEmpty;
        const Pattern& pattern = index < patternCount ? patterns[std::size_t(index)] : kEmpty;
        if (row >= pattern.rows) row = 0;
        std::size_t visit = std::size_t(order) * kMaxRows + std::size_t(row);
        if (played[visit]) break;
        played[visit] = true;

        RowEffects e = pattern.effects.empty() ? RowEffects{} : pattern.effects[std::size_t(row)];
        if (e.speed) speed = e.speed;
        if (e.bpm) bpm = e.bpm;
        int64_t tick = int64_t(rate) * 5 / (2 * int64_t(bpm));
        rows_.push_back(Row{frame, Position{order, row}});
        frame += tick * speed * (1 + e.delay);

        if (e.jump >= 0 || e.breakRow >= 0) {
            order = e.jump >= 0 ? e.jump : order + 1;
            row = e.breakRow >= 0 ? e.breakRow : 0;
        } else if (++row >= pattern.rows) {
            ++order;
            row = 0;
        }
    }
    length_ = frame;
    return true;
}

ModuleTimeline::Position ModuleTimeline::afterFrames(int64_t frames) const {
    if (frames <= 0 || rows_.empty()) return rows_.empty() ? Position{} : rows_.front().position;
    int64_t last = frames - 1;
    auto it = std::upper_bound(rows_.begin(), rows_.end(), last,
                               [](int64_t f, const Row& r) { return f < r.start; });
    return std::prev(it)->position;
}

int64_t ModuleTimeline::orderStart(int order) const {
    for (const Row& r : rows_)
        if (r.position.order == order) return r.start;
    return -1;
}
