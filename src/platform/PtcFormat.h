#pragma once
#include <cstdint>

namespace ptc {

// A pixel layout given by its depth and channel masks. The show only ever uses the 32-bit
// 0x00RRGGBB layout of its Bitmaps (isArgb32), which is also the one the console can show.
struct Format {
    int bits = 32;
    uint32_t red = 0x00FF0000;
    uint32_t green = 0x0000FF00;
    uint32_t blue = 0x000000FF;
    uint32_t alpha = 0;

    Format() = default;
    Format(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0)
        : bits(bits), red(red), green(green), blue(blue), alpha(alpha) {}

    bool isArgb32() const {
        return bits == 32 && red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
    }
};

}  // namespace ptc
