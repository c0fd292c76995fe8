#pragma once
#include <cstdint>
#include <memory>

#include "platform/PtcConsole.h"
#include "platform/PtcFormat.h"
#include "platform/PtcSurface.h"
#include "core/Bitmap.h"
#include "runtime/OutputDriver.h"

// The show's screen and keyboard over the ptc console: frames are drawn straight into a
// system-memory surface, and show() copies that surface to the console and updates it.
class DisplayDriver : public OutputDriver {
public:
    DisplayDriver() = default;  // creates the console, opens nothing

    void show() override;
    void showBitmap(Bitmap& b) override;
    int open(int width, int height, int windowed, int bits) override;
    void reopen() override;
    // Waits a moment on the event queue (at most kIdleMilliseconds) instead of doing nothing,
    // so that a loop waiting for a key sleeps between looks.
    void idle() override;
    bool keyPressed() override;
    KeyState readKey() override;
    void close() override;
    // The whole surface, valid after open; the runtime carves the frame out of it.
    Bitmap* frameBitmap() override { return &frame_; }

    const ptc::Console& console() const { return console_; }
    ptc::Console& console() { return console_; }

    static constexpr int kIdleMilliseconds = 5;

private:
    static constexpr const char* kTitle = "PTC-driver";

    ptc::Format format_{32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    ptc::Console console_;
    std::unique_ptr<ptc::Surface> surface_;
    Bitmap frame_;  // a view onto surface_'s pixels

    int width_ = 0;
    int height_ = 0;
    uint8_t windowed_ = 0;
};
