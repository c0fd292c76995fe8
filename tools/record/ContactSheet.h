#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CaptionFont;

// Thumbnails of the show in a grid, each with a caption under it, written as one PNG. A
// thumbnail is the show's frame at half size (each pixel the average of a 2 x 2 block), so
// the letterbox bands of the display are left out.
class ContactSheet {
public:
    static constexpr int kColumns = 4;
    // 250 rows of thumbnails: a sheet still a PNG viewers open, and a few hundred megabytes of
    // thumbnails at most.
    static constexpr int kMaxThumbnails = 1000;
    static constexpr int kGap = 8;             // pixels around and between cells
    static constexpr int kCaptionHeight = 18;  // below each thumbnail
    static constexpr uint32_t kBackground = 0x202020;
    static constexpr uint32_t kInk = 0xE0E0E0;

    ContactSheet(const std::string& path, const CaptionFont& font);

    // Sizes the thumbnails for frames of frameWidth x frameHeight and makes room for count of
    // them, so adding one during the show allocates nothing but its caption.
    void reserve(int count, int frameWidth, int frameHeight);
    // Shrinks the frame that starts at frame (rows stride words apart) into the next thumbnail.
    void add(const uint32_t* frame, int stride, std::string caption);

    int count() const { return int(captions_.size()); }
    const std::string& caption(int i) const { return captions_[size_t(i)]; }
    int thumbWidth() const { return thumbWidth_; }
    int thumbHeight() const { return thumbHeight_; }

    // Lays the thumbnails out and writes the PNG; throws FatalError naming the file on failure
    // or when there is no thumbnail at all.
    void write() const;

private:
    std::string path_;
    const CaptionFont& font_;
    int thumbWidth_ = 0, thumbHeight_ = 0;
    std::vector<uint32_t> thumbs_;  // count * thumbWidth * thumbHeight, one after the other
    std::vector<std::string> captions_;
};
