#include "platform/PtcSurface.h"

#include <string>

#include "platform/PtcConsole.h"
#include "platform/PtcError.h"

namespace ptc {

namespace {

// Far beyond any display; keeps width * height well inside size_t and int arithmetic.
constexpr int kMaxSide = 16384;

}  // namespace

Surface::Surface(int width, int height, const Format& format) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw DynamicError("surface: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    if (!format.isArgb32()) throw DynamicError("surface: only the 32-bit 0x00RRGGBB format is supported");
    // Black, so whatever the show never draws (the letterbox rows) stays black.
    pixels_.assign(size_t(width) * size_t(height), 0u);
}

uint32_t* Surface::lock() {
    if (locked_) throw DynamicError("surface lock: already locked");
    locked_ = true;
    return pixels_.data();
}

void Surface::unlock() {
    if (!locked_) throw DynamicError("surface unlock: not locked");
    locked_ = false;
}

void Surface::copy(Console& console) const {
    if (locked_) throw DynamicError("surface copy: the surface is locked");
    console.load(pixels_.data(), width_, height_, width_);
}

}  // namespace ptc
