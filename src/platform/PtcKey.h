#pragma once
#include <cstdint>

namespace ptc {

// A key press as the show knows it: a Windows virtual-key code (arrows 37-40, '0'-'9' 48-57,
// 'A'-'Z' 65-90, space 32, escape 27, enter 13).
struct Key {
    int code = 0;
    bool shift = false;  // a Shift key was held
};

// A press of the left mouse button on the picture, in the picture's pixels (0..width-1 from
// the left, 0..height-1 from the top of the whole display, bars included).
struct Click {
    int x = 0, y = 0;
};

namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, CapsLock = 20,
              Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107,
              Subtract = 109, Decimal = 110, Divide = 111, F1 = 112,
              Slash = 191;  // the key of / and ? on a US layout
}  // namespace vk

// The virtual-key code of an SDL key code (SDL_Keycode); 0 for keys without one.
int virtualKeyFromSdl(int32_t sdlKey);
// The SDL key code that gives this virtual-key code (0 when none does).
int32_t sdlKeyFromVirtual(int virtualKey);

}  // namespace ptc
