#include "platform/DisplayDriver.h"

#include "platform/PtcError.h"

void DisplayDriver::show() {
    if (!surface_) throw ptc::DynamicError("display driver: show before open");
    surface_->copy(console_);
    console_.update();
}

void DisplayDriver::showBitmap(Bitmap& b) {
    if (!surface_) throw ptc::DynamicError("display driver: showBitmap before open");
    b.copyToRaw(surface_->lock());
    surface_->unlock();
    show();
}

int DisplayDriver::open(int width, int height, int windowed, int bits) {
    width_ = width;
    height_ = height;
    windowed_ = uint8_t(windowed);  // the runtime passes 0 or 1; only the low byte counts

    // Each option twice, as the show asks for them; the second of each changes nothing.
    console_.option("synchronized update");
    console_.option("center nearest");
    console_.option("synchronized update");
    console_.option("center nearest");
    console_.option(windowed_ ? "windowed output" : "fullscreen output");

    // The surface always uses the 32-bit format, whatever bits asks for.
    surface_ = std::make_unique<ptc::Surface>(width, height, format_);
    frame_.setView(surface_->lock(), width, height);
    surface_->unlock();  // the show keeps drawing through the pointer between show() calls

    console_.open(kTitle, width, height, format_, 0);
    return 1;
}

void DisplayDriver::reopen() { console_.open(kTitle, width_, height_, format_, 0); }

void DisplayDriver::idle() {
    if (console_.isOpen()) console_.waitEvent(kIdleMilliseconds);
}

bool DisplayDriver::keyPressed() { return console_.key(); }

KeyState DisplayDriver::readKey() {
    int code = console_.read().code;
    KeyState k;
    k.code = uint8_t(code);
    k.down = code == ptc::vk::Down;
    k.up = code == ptc::vk::Up;
    k.left = code == ptc::vk::Left;
    k.right = code == ptc::vk::Right;
    return k;
}

void DisplayDriver::close() { console_.close(); }
