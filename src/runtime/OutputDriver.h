#pragma once
#include <cstdint>

class Bitmap;

// What a key press looks like to the show: the low byte of its virtual-key code and the four
// arrow flags.
struct KeyState {
    uint8_t code = 0;
    uint8_t down = 0;   // key code 40
    uint8_t up = 0;     // key code 38
    uint8_t left = 0;   // key code 37
    uint8_t right = 0;  // key code 39
};

// The runtime's only view of the screen and the keyboard.
class OutputDriver {
public:
    virtual ~OutputDriver() = default;

    virtual void show() = 0;
    // Interface only: the show draws into frameBitmap and calls show; nothing in it shows a
    // separate picture or reopens the screen. Every display implements both, and the tests
    // reach them.
    virtual void showBitmap(Bitmap& b) = 0;
    virtual int open(int width, int height, int windowed, int bits) = 0;
    virtual void reopen() = 0;  // interface only, as showBitmap
    // A moment's pause while the runtime waits for a key (a screen may sleep on its events).
    virtual void idle() {}
    virtual bool keyPressed() = 0;
    virtual KeyState readKey() = 0;
    virtual void close() = 0;
    virtual Bitmap* frameBitmap() = 0;
};
