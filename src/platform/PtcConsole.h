#pragma once
#include <cstdint>
#include <string>

#include "platform/PtcFormat.h"
#include "platform/PtcKey.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace ptc {

// The display: an SDL window showing a width x height picture. Options are set before open and
// take effect there:
//   "synchronized update"  update waits for the display's vertical blank (vsync)
//   "center nearest"       the picture is centred and scaled by whole pixels, nearest filter,
//                          with black bars around it
//   "windowed output"      a window of the picture's size
//   "fullscreen output"    full screen on the desktop (the default)
// Every SDL failure raises DynamicError.
class Console {
public:
    Console() = default;  // opens nothing: SDL is not touched until open
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Returns whether the option text is one this console knows.
    bool option(const std::string& text);

    // Opens (or, when already open, reopens) the display. pages is accepted for the show's
    // sake; SDL's renderer double-buffers on its own.
    void open(const std::string& title, int width, int height, const Format& format, int pages);
    void close();
    // Shows what was last loaded (the picture fills the display as the options say).
    void update();

    // Copies a width x height block of 0x00RRGGBB pixels (stride in pixels) to the console;
    // what Surface::copy uses.
    void load(const uint32_t* pixels, int width, int height, int stride);

    // True while a key press (or a request to close the window) is waiting; consumes nothing.
    bool key();
    // Waits for a key press and consumes it. A request to close the window reads as escape and
    // stays queued, so every later key() and read() also see it: the viewer can always leave.
    Key read();

    bool isOpen() const { return window_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::string title() const;
    bool fullscreen() const;
    bool vsync() const { return vsync_; }
    bool nearest() const { return nearest_; }

private:
    void requireOpen(const char* operation) const;
    // Undoes a half-done open and throws the SDL error that stopped it.
    [[noreturn]] void failOpen(const char* operation);

    bool vsync_ = false;
    bool nearest_ = false;
    bool windowed_ = false;

    int width_ = 0;
    int height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace ptc
