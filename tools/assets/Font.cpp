#include "assets/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace assets {

const char* const kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kFontCondensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const char* const kFontSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font::Font(const std::string& file) : impl_(new Impl)
{
    if (FT_Init_FreeType(&impl_->library) != 0) {
        delete impl_;
        throw std::runtime_error("FreeType cannot start");
    }
    if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->face) != 0) {
        FT_Done_FreeType(impl_->library);
        delete impl_;
        throw std::runtime_error(file + ": FreeType cannot open this font");
    }
}

Font::~Font()
{
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
    delete impl_;
}

Plane Font::render(const std::string& text, int pixelSize, int pad, int tracking) const
{
    FT_Face face = impl_->face;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));

    // Two walks over the glyphs: the first finds the ink box, the second draws into it.
    struct Glyph { int x, y; };
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    auto walk = [&](auto&& visit) {
        long penX = 0; // 26.6 fixed point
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
            visit(Glyph{int(penX >> 6) + slot->bitmap_left, -slot->bitmap_top}, slot->bitmap);
            penX += slot->advance.x + (long(tracking) << 6);
            previous = index;
        }
    };
    walk([&](Glyph g, const FT_Bitmap& bm) {
        if (bm.width == 0 || bm.rows == 0) return;
        minX = std::min(minX, g.x);
        minY = std::min(minY, g.y);
        maxX = std::max(maxX, g.x + int(bm.width));
        maxY = std::max(maxY, g.y + int(bm.rows));
    });
    if (minX > maxX) return Plane(2 * pad + 1, 2 * pad + 1);

    Plane out(maxX - minX + 2 * pad, maxY - minY + 2 * pad);
    walk([&](Glyph g, const FT_Bitmap& bm) {
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const float c = bm.buffer[row * bm.pitch + col] / 255.0f;
                float& dst = out.at(g.x - minX + pad + int(col), g.y - minY + pad + int(row));
                dst = std::min(1.0f, dst + c);
            }
    });
    return out;
}

} // namespace assets
