#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FontFace;

// Pictures side by side with a caption under each, written as one PNG: the recorder's sheet of
// show thumbnails and the data generator's sheet of everything it drew. Tiles go left to right
// and start a new row where the next would pass the sheet's width; a row is as tall as its
// tallest tile plus the caption strip.
class ContactSheet {
public:
    struct Style {
        int columns = 4;               // the sheet is this many tiles of the widest tile wide...
        int width = 0;                 // ...unless a width is given (pixels)
        int gap = 8;                   // pixels around and between cells
        int captionHeight = 18;        // the strip below each tile
        int captionPixels = 12;        // the caption font's size
        bool widenForCaption = false;  // a cell as wide as its caption; otherwise cut at the tile
        uint32_t background = 0x202020;
        uint32_t ink = 0xE0E0E0;
    };

    ContactSheet(const std::string& path, const FontFace& font, Style style);

    // Makes room for count tiles of tileWidth x tileHeight, so adding them allocates nothing
    // but their captions; also the size that addHalved makes.
    void reserve(int count, int tileWidth, int tileHeight);
    // A tile of width x height words (0xRRGGBB, rows stride words apart), copied.
    void add(const uint32_t* pixels, int width, int height, int stride, std::string caption);
    // The frame that starts at frame (rows stride words apart) at half the reserved size: each
    // pixel the rounded average of a 2 x 2 block.
    void addHalved(const uint32_t* frame, int stride, std::string caption);

    int count() const { return int(tiles_.size()); }
    const std::string& caption(int i) const { return tiles_[size_t(i)].caption; }
    int tileWidth() const { return tileWidth_; }
    int tileHeight() const { return tileHeight_; }

    // Lays the tiles out and writes the PNG; throws FatalError naming the file on failure or
    // when there is no tile at all.
    void write() const;

private:
    struct Tile {
        size_t at;  // first word in pixels_
        int width, height;
        std::string caption;
    };

    std::string path_;
    const FontFace& font_;
    Style style_;
    int tileWidth_ = 0, tileHeight_ = 0;
    std::vector<uint32_t> pixels_;  // every tile's words, one tile after the other
    std::vector<Tile> tiles_;
};
