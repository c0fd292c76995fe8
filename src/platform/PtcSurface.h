#pragma once
#include <cstdint>
#include <vector>

#include "platform/PtcFormat.h"

namespace ptc {

class Console;

// A picture in system memory: width x height 32-bit pixels, rows without padding. Its memory is
// allocated once and never moves, so the pointer lock() returns stays valid for the surface's
// life (the show keeps drawing through it after unlock).
class Surface {
public:
    Surface(int width, int height, const Format& format);

    // Locking marks the pixels as being written; copy refuses a locked surface.
    uint32_t* lock();
    void unlock();
    // Copies the whole surface to the console.
    void copy(Console& console) const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    bool locked_ = false;
    std::vector<uint32_t> pixels_;
};

}  // namespace ptc
