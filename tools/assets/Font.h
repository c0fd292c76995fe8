#pragma once
#include <string>

#include "assets/Picture.h"

// Antialiased lettering for the pictures, through the tools' one FreeType face (FontFace), from
// the DejaVu faces that Debian installs.
namespace assets {

extern const char* const kFontBold;       // DejaVu Sans Bold
extern const char* const kFontCondensed;  // DejaVu Sans Condensed Bold
extern const char* const kFontSerif;      // DejaVu Serif Bold

class Font {
public:
    // Throws FatalError (a std::runtime_error) naming the file when FreeType cannot open it.
    explicit Font(const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Coverage (0..1) of one line of text at the given pixel size, cropped to its ink and
    // padded by `pad` empty pixels on every side. tracking: extra pixels between letters.
    Plane render(const std::string& text, int pixelSize, int pad, int tracking = 0) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace assets
