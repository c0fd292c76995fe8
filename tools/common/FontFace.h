#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One FreeType face, the tools' only way to text: the data generator's lettering and the
// captions of the contact sheets. Debian's fonts-dejavu-core installs the faces below.
class FontFace {
public:
    static constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* kSansCondensedBold =
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    static constexpr const char* kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

    // Coverage of a line of text, 0..1 per pixel, row after row.
    struct Coverage {
        int width = 0, height = 0;
        std::vector<float> v;
    };

    // Throws FatalError naming the file when FreeType cannot open it as a font.
    explicit FontFace(const std::string& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // One line of text (a byte per character), unhinted, at the given pixel size, cropped to its
    // ink and padded by `pad` empty pixels on every side; tracking: extra pixels between letters.
    // Text without ink gives an empty square of 2 * pad + 1.
    Coverage coverage(const std::string& text, int pixelSize, int pad, int tracking = 0) const;

    // Draws UTF-8 text (hinted) in colour (0xRRGGBB) into a width x height picture, its baseline
    // at y, starting at x, blending by coverage; whatever falls outside the picture or right of
    // clipRight is clipped. Returns the x after the text. Null pixels only measure.
    int draw(uint32_t* pixels, int width, int height, int x, int y, const std::string& text, int pixelSize,
             uint32_t colour, int clipRight) const;

private:
    struct Library;
    Library* ft_;
};
