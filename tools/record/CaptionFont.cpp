/*
 * Draws caption text straight into a caller's 32-bit picture. The constructor opens one FreeType
 * face at a fixed pixel size; draw then takes the text one code point at a time, has FreeType
 * render its glyph as a coverage map, and blends the colour in by that coverage. The face's glyph
 * slot is reused for each character, so one font object must not draw from two threads at once.
 */
#include "CaptionFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/FatalError.h"

struct CaptionFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// Next code point of UTF-8 text; a malformed byte stands for itself, so any label draws.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = (unsigned char)s[i++];
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + size_t(extra) > s.size()) return c;
    // The mask keeps the lead byte's payload bits: C3 A9 starts as 3, then 3 << 6 | 0x29 gives
    // 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char d = (unsigned char)s[i];
        if ((d & 0xC0) != 0x80) return c;
        cp = cp << 6 | (d & 0x3F);
        ++i;
    }
    return cp;
}

// (a * (255 - k) + b * k) / 255 per channel, top byte kept from a.
uint32_t blend(uint32_t a, uint32_t b, unsigned k) {
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        // Adding 127 rounds to the nearest value; coverage 0 keeps a exactly and 255 gives b
        // exactly.
        out |= uint32_t((x * (255 - k) + y * k + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

CaptionFont::CaptionFont(const std::string& file, int pixelSize)
    : ft_(new Library), pixelSize_(pixelSize) {
    if (FT_Init_FreeType(&ft_->library) != 0 ||
        FT_New_Face(ft_->library, file.c_str(), 0, &ft_->face) != 0 ||
        FT_Set_Pixel_Sizes(ft_->face, 0, FT_UInt(pixelSize)) != 0) {
        // The destructor does not run when a constructor throws, so cleanup happens here. Closing
        // the library also releases a face it had opened.
        if (ft_->library) FT_Done_FreeType(ft_->library);
        delete ft_;
        throw FatalError(file + ": cannot load it as a font (Debian's fonts-dejavu-core installs it)");
    }
}

CaptionFont::~CaptionFont() {
    FT_Done_Face(ft_->face);
    FT_Done_FreeType(ft_->library);
    delete ft_;
}

int CaptionFont::draw(uint32_t* pixels, int width, int height, int x, int y,
                      const std::string& text, uint32_t colour, int clipRight) const {
    int right = clipRight < width ? clipRight : width;
    FT_Face face = ft_->face;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = nextCodePoint(text, i);
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // bitmap_top is the glyph's height above the baseline, while rows count downwards.
            int py = y - g->bitmap_top + int(row);
            if (py < 0 || py >= height) continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                int px = x + g->bitmap_left + int(col);
                if (px < 0 || px >= right) continue;
                unsigned k = bm.buffer[int(row) * bm.pitch + int(col)];
                uint32_t& p = pixels[size_t(py) * size_t(width) + size_t(px)];
                p = blend(p, colour, k);
            }
        }
        // The advance is in 64ths of a pixel. It is added for clipped glyphs too, so the returned
        // x covers the whole text.
        x += int(g->advance.x >> 6);
    }
    return x;
}
