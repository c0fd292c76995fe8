/*
 * Stands in for a screen with a surface in memory. Each show() counts the frame, keeps a copy if
 * asked, steps the clock, renders the matching sound and calls the frame handler, in that order.
 * Key polls look at the same frame count, so a loop waiting for a key can end by frame number, by
 * the caller's test or by the poll limit.
 */
#include "platform/HeadlessDisplay.h"

#include <algorithm>

#include "core/FatalError.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/FrameClock.h"

void HeadlessDisplay::pace(FrameClock* clock, OfflineMusicPlayer* music) {
    clock_ = clock;
    music_ = music;
    // A second of sound at the slowest rate, so no frame's audio ever grows the buffer.
    if (music_) audio_.reserve(2 * size_t(OfflineMusicPlayer::kRate) + 2);
}

int HeadlessDisplay::open(int width, int height, int windowed, int bits) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw FatalError("headless display: cannot open a " + std::to_string(width) + " x " +
                         std::to_string(height) + " display");
    // The same size again keeps the surface, so that whatever holds on to it stays valid.
    if (!surface_ || surface_->width != width || surface_->height != height)
        surface_ = std::make_unique<Bitmap>(width, height);
    std::fill_n(surface_->pixels, size_t(width) * size_t(height), fill_);
    open_ = true;
    log("open " + std::to_string(width) + "x" + std::to_string(height) +
        (windowed ? " windowed" : " fullscreen") + " " + std::to_string(bits));
    if (onOpen_) onOpen_(width, height);
    return 0;
}

void HeadlessDisplay::reopen() {
    log("reopen");
    open_ = true;
}

void HeadlessDisplay::show() {
    if (!surface_) return;  // nothing is on a display that was never opened
    // Taken before the clock steps, so the handler gets the number of the frame just drawn, not of
    // the next.
    const int64_t n = clock_ ? clock_->frame() : framesShown_;
    ++framesShown_;
    pollsSinceShow_ = 0;
    if (keep_ != Keep::None) {
        const uint32_t* p = surface_->pixels;
        const size_t count = size_t(surface_->width) * size_t(surface_->height);
        // Latest overwrites the last stored copy and reuses its memory; All appends, so memory
        // grows with every frame shown.
        if (keep_ == Keep::All || frames_.empty()) frames_.emplace_back(p, p + count);
        else frames_.back().assign(p, p + count);
    }
    if (clock_) {
        // The clock moves first, since its new time is where this frame's sound ends.
        clock_->step();
        if (music_) {
            music_->advanceTo(clock_->seconds());
            audio_.clear();
            music_->takeSamples(audio_);
        }
    }
    if (onFrame_) onFrame_(n, *surface_, audio_);
}

void HeadlessDisplay::showBitmap(Bitmap& b) {
    if (!surface_ || !b.pixels || b.width <= 0 || b.height <= 0) return;
    // Only what fits: a bitmap larger than the display must not write past it.
    const size_t n = std::min(size_t(b.width) * size_t(b.height),
                              size_t(surface_->width) * size_t(surface_->height));
    std::copy_n(b.pixels, n, surface_->pixels);
    show();
}

bool HeadlessDisplay::keyPressed() {
    // Once found, a key is latched in keyWaiting_, so further polls agree until readKey() even if
    // the caller's test turns false.
    if (keyWaiting_ || (keyAfterFrames_ >= 0 && framesShown_ >= keyAfterFrames_) ||
        (keyTest_ && keyTest_())) {
        keyWaiting_ = true;
        log("key");
        return true;
    }
    if (++pollsSinceShow_ > kPollLimit) {
        keyWaiting_ = true;
        log("key (poll limit)");
        return true;
    }
    return false;
}

KeyState HeadlessDisplay::readKey() {
    log("readKey");
    keyWaiting_ = false;
    // framesShown_ stays past the mark, so without this the same key would come again at the next
    // poll.
    keyAfterFrames_ = -1;
    KeyState k;
    k.code = ' ';
    return k;
}

void HeadlessDisplay::close() {
    log("close");
    open_ = false;
}
