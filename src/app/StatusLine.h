#pragma once
#include <cstdint>

class Bitmap;

// One line of small text (5 x 7 pixel letters, capitals, digits and : . / -) drawn into a band
// of a bitmap: the viewer's status under the show's frame. Letters are drawn as capitals;
// anything without a glyph is a space.
namespace statusline {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kAdvance = 6;

// Clears rows [top, top + height) of target to black and writes text centred vertically in
// them from column left; what does not fit is left out.
void draw(Bitmap& target, int top, int height, int left, const char* text, uint32_t colour);

}  // namespace statusline
