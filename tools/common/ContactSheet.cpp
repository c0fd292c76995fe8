/*
 * Collects pictures and lays them out with captions on one sheet, which goes out as a PNG. add and
 * addHalved append a tile's pixels to one shared buffer and record where they start; write then
 * works in two passes, first placing all cells to learn the sheet's height, then copying pixels
 * and drawing captions. addHalved takes its tile size from reserve, so reserve has to come first.
 */
#include "ContactSheet.h"

#include <algorithm>

#include "FontFace.h"
#include "core/FatalError.h"
#include "image/PngWriter.h"

// The font is kept by reference and used in write, so it must outlive the sheet.
ContactSheet::ContactSheet(const std::string& path, const FontFace& font, Style style)
    : path_(path), font_(font), style_(style) {}

void ContactSheet::reserve(int count, int tileWidth, int tileHeight) {
    tileWidth_ = std::max(1, tileWidth);
    tileHeight_ = std::max(1, tileHeight);
    pixels_.reserve(size_t(std::max(count, 0)) * size_t(tileWidth_) * size_t(tileHeight_));
    tiles_.reserve(size_t(std::max(count, 0)));
}

void ContactSheet::add(const uint32_t* pixels, int width, int height, int stride, std::string caption) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An offset, not a pointer: the buffer may move when it grows, and earlier tiles have to stay
    // valid.
    const size_t at = pixels_.size();
    pixels_.resize(at + size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + size_t(y) * size_t(stride), width,
                    pixels_.data() + at + size_t(y) * size_t(width));
    tiles_.push_back({at, width, height, std::move(caption)});
}

// Reads 2 * tileWidth_ by 2 * tileHeight_ pixels, so the frame must hold at least that many.
void ContactSheet::addHalved(const uint32_t* frame, int stride, std::string caption) {
    const size_t at = pixels_.size();
    pixels_.resize(at + size_t(tileWidth_) * size_t(tileHeight_));
    uint32_t* out = pixels_.data() + at;
    for (int y = 0; y < tileHeight_; ++y) {
        const uint32_t* row0 = frame + size_t(2 * y) * size_t(stride);
        const uint32_t* row1 = row0 + stride;
        for (int x = 0; x < tileWidth_; ++x) {
            const uint32_t q[4] = {row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]};
            uint32_t p = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // Channel values 10, 11, 11, 11 add up to 43; with the 2 it is 45, and 45 >> 2 =
                // 11 for an average of 10.75.
                uint32_t sum = 2;  // rounds the average
                for (uint32_t v : q) sum += v >> shift & 0xFF;
                p |= (sum >> 2) << shift;
            }
            out[size_t(y) * size_t(tileWidth_) + size_t(x)] = p;
        }
    }
    tiles_.push_back({at, tileWidth_, tileHeight_, std::move(caption)});
}

void ContactSheet::write() const {
    if (tiles_.empty()) throw FatalError(path_ + ": no thumbnail was taken (the show ended first)");
    const Style& s = style_;
    // A cell's width: its tile's, or its caption's when that is wider and may widen it.
    std::vector<int> cellWidths;
    int widest = 0;
    for (const Tile& t : tiles_) {
        int w = t.width;
        // Null pixels make draw only measure. The 4 extra pixels cover the 2-pixel inset at which
        // the caption is drawn and as much on its right.
        if (s.widenForCaption)
            w = std::max(w, font_.draw(nullptr, 0, 0, 0, 0, t.caption, s.captionPixels, 0, 0) + 4);
        cellWidths.push_back(w);
        widest = std::max(widest, w);
    }
    // Six tiles 320 wide with the default style give 8 + 4 * 328 = 1320. The fourth cell ends at
    // 1312, exactly width - gap, and the fifth starts a new row.
    const int width = s.width > 0 ? s.width : s.gap + std::min(count(), s.columns) * (widest + s.gap);

    struct Placed {
        int x, y;
    };
    std::vector<Placed> at;
    int x = s.gap, y = s.gap, shelf = 0;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        // The second test keeps a cell wider than the sheet from leaving an empty row before it;
        // such a tile stays at the left edge and is cut when copied.
        if (x + cellWidths[i] > width - s.gap && x > s.gap) {
            x = s.gap;
            y += shelf + s.captionHeight + s.gap;
            shelf = 0;
        }
        at.push_back({x, y});
        x += cellWidths[i] + s.gap;
        shelf = std::max(shelf, tiles_[i].height);
    }
    // The last row never went through the wrap above, so its height is added here.
    const int height = y + shelf + s.captionHeight + s.gap;
    std::vector<uint32_t> sheet(size_t(width) * size_t(height), s.background);

    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        const int left = at[i].x, top = at[i].y;
        const int visible = std::min(t.width, width - left);
        for (int row = 0; row < t.height && visible > 0; ++row)
            std::copy_n(pixels_.data() + t.at + size_t(row) * size_t(t.width), visible,
                        sheet.data() + size_t(top + row) * size_t(width) + size_t(left));
        // Baseline a little above the bottom of the caption strip, so descenders fit; a caption
        // is cut at its cell's right edge rather than run into its neighbour.
        const int baseline = top + t.height + s.captionHeight - 5;
        font_.draw(sheet.data(), width, height, left + 2, baseline, t.caption, s.captionPixels, s.ink,
                   left + cellWidths[i]);
    }

    std::string error;
    if (!writePng(path_.c_str(), sheet.data(), width, height, &error)) throw FatalError(error);
}
