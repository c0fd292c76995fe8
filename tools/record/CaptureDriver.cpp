#include "CaptureDriver.h"

#include <algorithm>
#include <string>

#include "platform/OfflineMusicPlayer.h"
#include "core/FatalError.h"
#include "runtime/FrameClock.h"

namespace {
constexpr int kMaxSide = 4096;
}

CaptureDriver::CaptureDriver(FrameClock& clock, OfflineMusicPlayer& music, FrameSink& sink)
    : clock_(clock), music_(music), sink_(sink) {}

int CaptureDriver::open(int width, int height, int, int) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw FatalError("capture: cannot open a " + std::to_string(width) + " x " +
                         std::to_string(height) + " display");
    surface_ = std::make_unique<Bitmap>(width, height);
    std::fill_n(surface_->pixels, size_t(width) * size_t(height), 0u);
    // A second of sound at the slowest rate, so no frame's audio ever grows the buffer.
    audio_.reserve(2 * size_t(OfflineMusicPlayer::kRate) + 2);
    sink_.displayOpened(width, height);
    return 0;
}

void CaptureDriver::show() {
    if (!surface_) return;  // nothing is on a display that was never opened
    int64_t n = clock_.frame();
    clock_.step();
    music_.advanceTo(clock_.seconds());
    audio_.clear();
    music_.takeSamples(audio_);
    sink_.frameShown(n, *surface_, audio_);
}

void CaptureDriver::showBitmap(Bitmap& b) {
    if (!surface_ || !b.pixels || b.width <= 0 || b.height <= 0) return;
    // Only what fits: a bitmap larger than the display must not write past it.
    size_t n = std::min(size_t(b.width) * size_t(b.height),
                        size_t(surface_->width) * size_t(surface_->height));
    std::copy_n(b.pixels, n, surface_->pixels);
    show();
}

bool CaptureDriver::keyPressed() { return sink_.finished(); }
