#pragma once
#include <cstdint>
#include <string>

// Small antialiased text for captions, drawn with FreeType from a DejaVu face.
class CaptionFont {
public:
    // The face Debian's fonts-dejavu-core installs.
    static constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Throws FatalError naming the file when FreeType cannot open it.
    CaptionFont(const std::string& file, int pixelSize);
    ~CaptionFont();

    CaptionFont(const CaptionFont&) = delete;
    CaptionFont& operator=(const CaptionFont&) = delete;

    // Draws UTF-8 text in colour (0xRRGGBB) into a width x height picture, its baseline at y,
    // starting at x, blending by coverage; whatever falls outside the picture or right of
    // clipRight is clipped. Returns the x after the text.
    int draw(uint32_t* pixels, int width, int height, int x, int y, const std::string& text,
             uint32_t colour, int clipRight) const;

    int pixelSize() const { return pixelSize_; }

private:
    struct Library;
    Library* ft_;
    int pixelSize_;
};
