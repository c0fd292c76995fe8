/*
 * Implements Font as a thin owner of one FontFace, kept behind Impl so that Font.h need not
 * include FontFace's header.
 */
#include "assets/Font.h"

#include <algorithm>

#include "common/FontFace.h"

namespace assets {

const char* const kFontBold = FontFace::kSansBold;
const char* const kFontCondensed = FontFace::kSansCondensedBold;
const char* const kFontSerif = FontFace::kSerifBold;

struct Font::Impl {
    explicit Impl(const std::string& file) : face(file) {}
    FontFace face;
};

// If opening the face throws, new frees the Impl itself and ~Font never runs.
Font::Font(const std::string& file) : impl_(new Impl(file)) {}

Font::~Font() { delete impl_; }

Plane Font::render(const std::string& text, int pixelSize, int pad, int tracking) const {
    const FontFace::Coverage c = impl_->face.coverage(text, pixelSize, pad, tracking);
    Plane out(c.width, c.height);
    std::copy(c.v.begin(), c.v.end(), out.v.begin());
    return out;
}

}  // namespace assets
