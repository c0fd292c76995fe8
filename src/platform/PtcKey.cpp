/*
 * Translates key codes between SDL's numbering and Windows virtual keys, in both directions. Runs
 * of consecutive codes (letters, digits, F1 to F12) are converted by offset; the rest goes through
 * two constant tables that both directions share, so an entry added to kNamedKeys works both ways.
 * Several SDL keys may share one virtual key, so a round trip can end on a different SDL key.
 */
#include "platform/PtcKey.h"

#include <SDL.h>

namespace ptc {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    int virtualKey;
};

// Keys whose SDL code is not a printable letter or digit. The punctuation codes are those of a
// US keyboard layout, the layout the virtual-key codes were named after.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, vk::Back},
    {SDLK_TAB, vk::Tab},
    {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return},
    {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::Prior},
    {SDLK_PAGEDOWN, vk::Next},
    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},
    {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},
    {SDLK_LSHIFT, vk::Shift},
    {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},
    {SDLK_RCTRL, vk::Control},
    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},
    {SDLK_PAUSE, vk::Pause},
    {SDLK_CAPSLOCK, vk::CapsLock},
    {SDLK_KP_MULTIPLY, vk::Multiply},
    {SDLK_KP_PLUS, vk::Add},
    {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},
    {SDLK_KP_DIVIDE, vk::Divide},
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// Indexed by the digit. SDL numbers the keypad 1 to 9 and then 0, so an offset from SDLK_KP_0
// would not work.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

}  // namespace

int virtualKeyFromSdl(int32_t sdlKey) {
    // SDL names printable keys by their lower-case character; virtual keys by the capital.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    // SDLK_F5 is four past SDLK_F1, giving 112 + 4 = 116. SDL's F13 does not follow F12, so the
    // run ends there.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return vk::F1 + (sdlKey - SDLK_F1);
    for (int i = 0; i < 10; ++i)
        if (sdlKey == kKeypadDigits[i]) return vk::Numpad0 + i;
    for (const KeyPair& k : kNamedKeys)
        if (k.sdl == sdlKey) return k.virtualKey;
    return 0;
}

int32_t sdlKeyFromVirtual(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return SDLK_0 + (virtualKey - '0');
    if (virtualKey >= vk::F1 && virtualKey < vk::F1 + 12) return SDLK_F1 + (virtualKey - vk::F1);
    // 97 yields SDLK_KP_1 here, not the letter 'a': letters are accepted only as capitals.
    if (virtualKey >= vk::Numpad0 && virtualKey < vk::Numpad0 + 10) return kKeypadDigits[virtualKey - vk::Numpad0];
    // The first match wins, so table order matters: 13 gives SDLK_RETURN rather than
    // SDLK_KP_ENTER, and 16 the left Shift.
    for (const KeyPair& k : kNamedKeys)
        if (k.virtualKey == virtualKey) return k.sdl;
    return 0;
}

}  // namespace ptc
