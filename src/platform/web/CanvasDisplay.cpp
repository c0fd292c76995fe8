/*
 * Keeps the frame in a memory surface, converts it to RGBA bytes for the page, and queues the
 * page's key presses until they are read. Until open has run, show and showBitmap do nothing. open
 * sizes the surface and the byte buffer together, and show relies on that match.
 */
#include "platform/web/CanvasDisplay.h"

#include <algorithm>
#include <string>

#include "core/FatalError.h"
#include "platform/web/PageBridge.h"

namespace {
constexpr int kMaxSide = 4096;
}

int CanvasDisplay::open(int width, int height, int, int) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw FatalError("canvas: cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
                         " display");
    // Replaces an earlier surface, so a pointer taken from frameBitmap before a second open is no
    // longer valid.
    surface_ = std::make_unique<Bitmap>(width, height);
    std::fill_n(surface_->pixels, size_t(width) * size_t(height), 0u);
    rgba_.assign(size_t(width) * size_t(height) * 4, 0);
    return 0;
}

void CanvasDisplay::show() {
    if (!surface_ || !presenting_) return;
    // 0xAARRGGBB words to R, G, B bytes with an opaque alpha: the top byte is the blends'
    // working space, not transparency.
    const uint32_t* in = surface_->pixels;
    uint8_t* out = rgba_.data();
    size_t n = size_t(surface_->width) * size_t(surface_->height);
    for (size_t i = 0; i < n; ++i, out += 4) {
        uint32_t p = in[i];
        // For example, 0x12345678 becomes the bytes 34 56 78 FF.
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        out[3] = 0xFF;
    }
    page::present(rgba_.data(), surface_->width, surface_->height);
}

void CanvasDisplay::showBitmap(Bitmap& b) {
    if (!surface_ || !b.pixels || b.width <= 0 || b.height <= 0) return;
    // Only what fits: a bitmap larger than the display must not write past it.
    size_t n = std::min(size_t(b.width) * size_t(b.height),
                        size_t(surface_->width) * size_t(surface_->height));
    // The surface takes the picture even while presenting is off; show then returns without
    // converting it.
    std::copy_n(b.pixels, n, surface_->pixels);
    show();
}

void CanvasDisplay::pressKey(int code) {
    if (keyCount_ == kKeyQueue) return;
    // With keyFirst_ at 14 and three keys waiting, the new one wraps round to slot 1.
    keys_[(keyFirst_ + keyCount_) % kKeyQueue] = code;
    ++keyCount_;
}

KeyState CanvasDisplay::readKey() {
    KeyState k;
    if (keyCount_ == 0) return k;
    int code = keys_[keyFirst_];
    keyFirst_ = (keyFirst_ + 1) % kKeyQueue;
    --keyCount_;
    k.code = uint8_t(code);
    k.left = code == 37;
    k.up = code == 38;
    k.right = code == 39;
    k.down = code == 40;
    return k;
}
