#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Bitmap.h"
#include "runtime/OutputDriver.h"

class FrameClock;
class OfflineMusicPlayer;

// Receives what the show puts on screen, frame by frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The display was opened at width x height (the letterboxed 512 x 384 for this show).
    virtual void displayOpened(int width, int height) = 0;
    // Frame n is on the display surface; audio holds the interleaved stereo samples that play
    // while it is on screen (from n / fps to (n + 1) / fps).
    virtual void frameShown(int64_t n, const Bitmap& display, const std::vector<int16_t>& audio) = 0;
    // True once the capture has every frame it needs (or the show has ended).
    virtual bool finished() const = 0;
};

// The display of an offline capture: a surface in memory, and a show() that ends a frame. It
// hands the frame and its sound to the sink, then moves the stepped clock to the next frame and
// renders the music up to that frame's time, so the runner's next event lookup sees the music
// position of exactly the time that frame will show.
//
// There is no keyboard: a key is "pressed" once the sink is finished, which ends the runner's
// loop when a range is done and answers its wait for a key after the show's natural end.
class CaptureDriver : public OutputDriver {
public:
    CaptureDriver(FrameClock& clock, OfflineMusicPlayer& music, FrameSink& sink);

    void show() override;
    void showBitmap(Bitmap& b) override;
    // Allocates a cleared surface (the bands around a letterboxed frame stay black). A size
    // that is not positive or larger than 4096 on a side throws FatalError.
    int open(int width, int height, int windowed, int bits) override;
    void reopen() override {}
    bool keyPressed() override;
    KeyState readKey() override { return KeyState{}; }
    void close() override {}
    Bitmap* frameBitmap() override { return surface_.get(); }

private:
    FrameClock& clock_;
    OfflineMusicPlayer& music_;
    FrameSink& sink_;
    std::unique_ptr<Bitmap> surface_;
    std::vector<int16_t> audio_;  // one frame's samples; keeps its capacity from frame to frame
};
