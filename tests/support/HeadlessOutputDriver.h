#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Bitmap.h"
#include "runtime/OutputDriver.h"

class FrameClock;
struct CallLog;

// A display without a screen: open() makes a surface of the asked size in memory (the show
// asks for 512 x 384), show() keeps a copy of it, and key presses come from a script. It can
// also advance a frame-stepped clock on every show(), which is how an offline run paces
// itself.
class HeadlessOutputDriver : public OutputDriver {
public:
    explicit HeadlessOutputDriver(CallLog* log = nullptr) : log_(log) {}

    // keyPressed() reports a key once `frames` frames have been shown (0: from the start).
    void pressKeyAfterFrames(int64_t frames) { keyAfterFrames_ = frames; }
    // A show that waits for a key no script will press (a test that got its frame count
    // wrong) would spin for ever; after this many polls without a frame in between, a key is
    // pressed and logged as "key (poll limit)" so the test fails instead of hanging.
    static constexpr int64_t kPollLimit = 1000000;
    // show() steps this clock after keeping the frame.
    void stepClockOnShow(FrameClock* clock) { clock_ = clock; }
    // Keep a copy of every shown surface (on by default); off, only the count and the
    // latest surface are kept.
    void keepFrames(bool keep) { keepFrames_ = keep; }

    void show() override;
    void showBitmap(Bitmap& b) override;
    int open(int width, int height, int windowed, int bits) override;
    void reopen() override;
    bool keyPressed() override;
    KeyState readKey() override;
    void close() override;
    Bitmap* frameBitmap() override { return surface_.get(); }

    int64_t framesShown() const { return framesShown_; }
    // Surface copies in show order (when kept).
    const std::vector<std::vector<uint32_t>>& frames() const { return frames_; }
    bool isOpen() const { return open_; }
    int openWidth() const { return width_; }
    int openHeight() const { return height_; }

private:
    void log(const char* what);

    CallLog* log_;
    std::unique_ptr<Bitmap> surface_;
    std::vector<std::vector<uint32_t>> frames_;
    FrameClock* clock_ = nullptr;
    int64_t framesShown_ = 0;
    int64_t keyAfterFrames_ = -1;  // never
    int64_t pollsSinceShow_ = 0;
    bool keepFrames_ = true;
    bool open_ = false;
    int width_ = 0, height_ = 0;
};
