/*
 * Collects half-size copies of frames with a caption each and writes them as one PNG grid. The
 * calls go reserve, then add for each frame, then write, since reserve sets the thumbnail size the
 * other two rely on. Thumbnails lie back to back in one array, so the index of a caption also
 * locates its picture.
 */
#include "ContactSheet.h"

#include <algorithm>

#include "CaptionFont.h"
#include "image/PngWriter.h"
#include "core/FatalError.h"

ContactSheet::ContactSheet(const std::string& path, const CaptionFont& font)
    : path_(path), font_(font) {}

void ContactSheet::reserve(int count, int frameWidth, int frameHeight) {
    // Halving drops an odd last column or row: 5 pixels give 2. The count is only a hint for
    // memory, and a negative one is taken as zero.
    thumbWidth_ = std::max(1, frameWidth / 2);
    thumbHeight_ = std::max(1, frameHeight / 2);
    thumbs_.reserve(size_t(std::max(count, 0)) * size_t(thumbWidth_) * size_t(thumbHeight_));
    captions_.reserve(size_t(std::max(count, 0)));
}

// The stride is in pixels, not bytes, and may exceed the frame's width, so a frame can be cut out
// of a larger surface.
void ContactSheet::add(const uint32_t* frame, int stride, std::string caption) {
    size_t at = thumbs_.size();
    thumbs_.resize(at + size_t(thumbWidth_) * size_t(thumbHeight_));
    uint32_t* out = thumbs_.data() + at;
    for (int y = 0; y < thumbHeight_; ++y) {
        const uint32_t* row0 = frame + size_t(2 * y) * size_t(stride);
        const uint32_t* row1 = row0 + stride;
        for (int x = 0; x < thumbWidth_; ++x) {
            uint32_t q[4] = {row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]};
            uint32_t p = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t sum = 2;  // rounds the average
                for (uint32_t v : q) sum += v >> shift & 0xFF;
                // Each channel is the mean of a 2 x 2 block, halves rounded up: 10, 10, 11 and 11
                // sum to 42, plus 2 is 44, and a quarter of that is 11.
                p |= (sum >> 2) << shift;
            }
            out[size_t(y) * size_t(thumbWidth_) + size_t(x)] = p;
        }
    }
    captions_.push_back(std::move(caption));
}

void ContactSheet::write() const {
    if (captions_.empty()) throw FatalError(path_ + ": no thumbnail was taken (the show ended first)");
    int n = count();
    int columns = std::min(n, kColumns);
    // Rounds up, so one thumbnail more than a full row opens a second row.
    int rows = (n + kColumns - 1) / kColumns;
    int cellWidth = thumbWidth_ + kGap, cellHeight = thumbHeight_ + kCaptionHeight + kGap;
    // Each cell carries a gap on its right and bottom; the extra kGap supplies the left and top
    // margins.
    int width = kGap + columns * cellWidth, height = kGap + rows * cellHeight;
    std::vector<uint32_t> sheet(size_t(width) * size_t(height), kBackground);

    for (int i = 0; i < n; ++i) {
        int left = kGap + (i % kColumns) * cellWidth, top = kGap + (i / kColumns) * cellHeight;
        const uint32_t* thumb = thumbs_.data() + size_t(i) * size_t(thumbWidth_) * size_t(thumbHeight_);
        for (int y = 0; y < thumbHeight_; ++y)
            std::copy_n(thumb + size_t(y) * size_t(thumbWidth_), thumbWidth_,
                        sheet.data() + size_t(top + y) * size_t(width) + size_t(left));
        // Baseline a little above the bottom of the caption strip, so descenders fit.
        int baseline = top + thumbHeight_ + kCaptionHeight - 5;
        // A long label is cut at the thumbnail's right edge rather than run into its neighbour.
        font_.draw(sheet.data(), width, height, left + 2, baseline, captions_[size_t(i)], kInk,
                   left + thumbWidth_);
    }

    std::string error;
    if (!writePng(path_.c_str(), sheet.data(), width, height, &error)) throw FatalError(error);
}
