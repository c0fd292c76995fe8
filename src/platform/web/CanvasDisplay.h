#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Bitmap.h"
#include "runtime/OutputDriver.h"

// The show's display in a page: a surface in memory whose every shown frame goes to the
// canvas as one block of RGBA bytes (one putImageData). Keys come from the page's key events.
class CanvasDisplay : public OutputDriver {
public:
    // Allocates a cleared surface (the bands around a letterboxed frame stay black). A size
    // that is not positive or larger than 4096 on a side throws FatalError.
    int open(int width, int height, int windowed, int bits) override;
    void show() override;
    void showBitmap(Bitmap& b) override;
    void reopen() override {}
    bool keyPressed() override { return keyCount_ > 0; }
    KeyState readKey() override;
    void close() override {}
    Bitmap* frameBitmap() override { return surface_.get(); }

    // While off, show() only counts the frame (a show being stepped to a start time).
    void setPresenting(bool on) { presenting_ = on; }
    // A key from the page: its key code (the arrows 37 to 40 set their flags). Keys beyond
    // the queue's room are dropped.
    void pressKey(int code);
    // The RGBA bytes of the last frame presented.
    const std::vector<uint8_t>& rgba() const { return rgba_; }

private:
    static constexpr int kKeyQueue = 16;

    std::unique_ptr<Bitmap> surface_;
    std::vector<uint8_t> rgba_;
    bool presenting_ = true;
    int keys_[kKeyQueue] = {};
    int keyFirst_ = 0;
    int keyCount_ = 0;
};
