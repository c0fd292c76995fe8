/*
 * Loads one font face through FreeType and renders text with it in two ways: coverage returns a
 * cropped map of floats, while draw blends straight into a picture or just measures. Both set the
 * pixel size on the shared face and read its single glyph slot, which the next load overwrites, so
 * a glyph is used up before the next one is loaded. Although const, neither may run on the same
 * object from two threads at once.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

#include "core/FatalError.h"

// Defined here so that FontFace.h needs no FreeType headers.
struct FontFace::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// Next code point of UTF-8 text; a malformed byte stands for itself, so any label draws.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = (unsigned char)s[i++];
    // The lead byte tells how many continuation bytes follow. For C3 A9, extra is 1, the mask 0x3F
    // >> 1 keeps 3, and 3 << 6 | 0x29 gives 0xE9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + size_t(extra) > s.size()) return c;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char d = (unsigned char)s[i];
        // The byte that broke the sequence is not consumed; the next call starts with it.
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
        // The 127 rounds to nearest, and the ends are exact: k = 0 gives x and k = 255 gives y.
        out |= uint32_t((x * (255 - k) + y * k + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

FontFace::FontFace(const std::string& file) : ft_(new Library) {
    if (FT_Init_FreeType(&ft_->library) != 0 || FT_New_Face(ft_->library, file.c_str(), 0, &ft_->face) != 0) {
        // A throwing constructor never gets its destructor run, so what was acquired is released
        // here; library is still null if FreeType itself failed to start.
        if (ft_->library) FT_Done_FreeType(ft_->library);
        delete ft_;
        throw FatalError(file + ": cannot load it as a font (Debian's fonts-dejavu-core installs it)");
    }
}

FontFace::~FontFace() {
    // The face belongs to the library, so it has to go first.
    FT_Done_Face(ft_->face);
    FT_Done_FreeType(ft_->library);
    delete ft_;
}

FontFace::Coverage FontFace::coverage(const std::string& text, int pixelSize, int pad, int tracking) const {
    FT_Face face = ft_->face;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));

    // Two walks over the glyphs: the first finds the ink box, the second draws into it.
    struct Glyph {
        int x, y;
    };
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    // Both passes share this walk, so pen positions, kerning and tracking agree and the second
    // pass stays inside the box found by the first.
    auto walk = [&](auto&& visit) {
        long penX = 0;  // 26.6 fixed point
        FT_UInt previous = 0;
        for (unsigned char ch : text) {
            const FT_UInt index = FT_Get_Char_Index(face, ch);
            if (previous && index && FT_HAS_KERNING(face)) {
                FT_Vector kern;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
                penX += kern.x;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            // bitmap_top counts upwards from the baseline while rows count downwards, hence the
            // minus. Only the position is cut to whole pixels; penX keeps its fraction, so
            // rounding doesn't add up along the line.
            visit(Glyph{int(penX >> 6) + slot->bitmap_left, -slot->bitmap_top}, slot->bitmap);
            penX += slot->advance.x + (long(tracking) << 6);
            previous = index;
        }
    };
    walk([&](Glyph g, const FT_Bitmap& bm) {
        if (bm.width == 0 || bm.rows == 0) return;
        minX = std::min(minX, g.x);
        minY = std::min(minY, g.y);
        // The maxima are exclusive: ink in columns 1..10 gives minX 1 and maxX 11, and with pad 2
        // a width of 14.
        maxX = std::max(maxX, g.x + int(bm.width));
        maxY = std::max(maxY, g.y + int(bm.rows));
    });
    Coverage out;
    // Still at their starting values, so no glyph had ink; subtracting them would overflow.
    if (minX > maxX) {
        out.width = out.height = 2 * pad + 1;
        out.v.assign(size_t(out.width) * size_t(out.height), 0.0f);
        return out;
    }
    out.width = maxX - minX + 2 * pad;
    out.height = maxY - minY + 2 * pad;
    out.v.assign(size_t(out.width) * size_t(out.height), 0.0f);
    walk([&](Glyph g, const FT_Bitmap& bm) {
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const float c = bm.buffer[row * bm.pitch + col] / 255.0f;
                const int x = g.x - minX + pad + int(col), y = g.y - minY + pad + int(row);
                float& dst = out.v[size_t(y) * size_t(out.width) + size_t(x)];
                // Neighbouring glyphs can overlap, so their coverage is added and capped at 1.
                dst = std::min(1.0f, dst + c);
            }
    });
    return out;
}

int FontFace::draw(uint32_t* pixels, int width, int height, int x, int y, const std::string& text,
                   int pixelSize, uint32_t colour, int clipRight) const {
    const int right = clipRight < width ? clipRight : width;
    FT_Face face = ft_->face;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = nextCodePoint(text, i);
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // With null pixels the loop is skipped and only x advances, so width, height and clipRight
        // don't matter when measuring.
        for (unsigned row = 0; pixels && row < bm.rows; ++row) {
            const int py = y - g->bitmap_top + int(row);
            if (py < 0 || py >= height) continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = x + g->bitmap_left + int(col);
                if (px < 0 || px >= right) continue;
                const unsigned k = bm.buffer[int(row) * bm.pitch + int(col)];
                uint32_t& p = pixels[size_t(py) * size_t(width) + size_t(px)];
                p = blend(p, colour, k);
            }
        }
        // Advances past clipRight too, so the returned x reflects the whole text and not just its
        // visible part.
        x += int(g->advance.x >> 6);
    }
    return x;
}
