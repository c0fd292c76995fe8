/*
 * Stands in for a display by drawing to memory: open() makes the surface, show() records its
 * pixels and then steps the clock, and keyPressed() answers from the frame count. Calls are logged
 * only when a log was given.
 */
#include "support/HeadlessOutputDriver.h"

#include <algorithm>
#include <string>

#include "runtime/FrameClock.h"
#include "support/CallLog.h"

void HeadlessOutputDriver::log(const char* what) {
    if (log_) log_->add(what);
}

int HeadlessOutputDriver::open(int width, int height, int windowed, int bits) {
    width_ = width;
    height_ = height;
    surface_ = std::make_unique<Bitmap>(width, height);
    // A recognisable fill, so a test sees which rows nothing ever drew.
    std::fill_n(surface_->pixels, size_t(std::max(0, width)) * size_t(std::max(0, height)),
                0xDEADBEEFu);
    open_ = true;
    if (log_)
        log_->add("open " + std::to_string(width) + "x" + std::to_string(height) +
                  (windowed ? " windowed" : " fullscreen") + " " + std::to_string(bits));
    return 0;
}

void HeadlessOutputDriver::reopen() {
    log("reopen");
    open_ = true;
}

void HeadlessOutputDriver::show() {
    ++framesShown_;
    pollsSinceShow_ = 0;
    // Before open() there is no surface: the frame is counted but no copy is made.
    if (surface_) {
        const uint32_t* p = surface_->pixels;
        size_t n = size_t(surface_->width) * size_t(surface_->height);
        // With keeping off, the first frame is still added and later ones overwrite the last
        // entry.
        if (keepFrames_ || frames_.empty())
            frames_.emplace_back(p, p + n);
        else
            frames_.back().assign(p, p + n);
    }
    if (clock_) clock_->step();
}

void HeadlessOutputDriver::showBitmap(Bitmap& b) {
    if (surface_) b.copyTo(*surface_);
    show();
}

bool HeadlessOutputDriver::keyPressed() {
    // Stays true on further polls until readKey() clears the request.
    bool pressed = keyAfterFrames_ >= 0 && framesShown_ >= keyAfterFrames_;
    if (pressed) {
        log("key");
        return true;
    }
    // The first 1000000 polls after a frame answer false, the next one true.
    if (++pollsSinceShow_ > kPollLimit) {
        log("key (poll limit)");
        return true;
    }
    return false;
}

KeyState HeadlessOutputDriver::readKey() {
    log("readKey");
    keyAfterFrames_ = -1;  // consumed
    KeyState k;
    k.code = ' ';
    return k;
}

void HeadlessOutputDriver::close() {
    log("close");
    open_ = false;
}
