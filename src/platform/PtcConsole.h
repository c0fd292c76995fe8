#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/PictureLayout.h"
#include "platform/PtcFormat.h"
#include "platform/PtcKey.h"

class FrameLimiter;

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace ptc {

// The display: an SDL window showing a width x height picture. Options are set before open and
// take effect there:
//   "synchronized update"  update waits for the display's vertical blank (vsync)
//   "center nearest"       the picture is centred and scaled by whole pixels, nearest filter,
//                          with black bars around it
//   "windowed output"      a window of the picture's size
//   "fullscreen output"    full screen on the desktop (the default)
// Besides the options, a viewer may set before open how large the picture is (whole times, or
// 0 for the largest that fits), which middle rows must stay on screen (PictureLayout: the bars
// around them may be cut), and ask for "fit": the largest size that fits the output, drawn
// sharp (enlarged by whole pixels first, then smoothly to the size). A window can be resized
// and the picture follows it; in full screen the mouse cursor is hidden.
//
// Whole-pixel pictures go through SDL's renderer, which waits for the vertical blank. Fit is
// drawn on the processor into the window's own surface (SDL's nearest and linear stretches):
// under a software OpenGL renderer a smooth pass over a full-screen texture costs more than a
// core, the two stretches about a sixth of one. Where the display does not wait for its
// vertical blank, update paces itself to the refresh. Every SDL failure raises DynamicError.
class Console {
public:
    Console();  // opens nothing: SDL is not touched until open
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

    // The picture's size in whole times (0: the largest that fits), in a window and in full
    // screen; unset, a window is the picture's size and full screen the largest. The kept
    // middle rows (0: all); fit (see above). They take effect at open.
    void setWindowScale(int scale) { windowScale_ = scale < 0 ? 0 : scale; }
    void setKeepRows(int rows) { keepRows_ = rows < 0 ? 0 : rows; }
    void setFit(bool fit) { fit_ = fit; }
    // Switches between full screen and a window while open.
    void setFullscreen(bool fullscreen);

    // True while a key press (or a request to close the window) is waiting; consumes nothing.
    bool key();
    // Takes the next key press when there is one; a request to close the window reads as
    // escape and stays queued, as in read.
    bool nextKey(Key& key);
    // Takes the next press of the left mouse button on the picture, in the display's pixels
    // (a press on the black around the picture is dropped).
    bool nextClick(Click& click);
    // Puts a click (in window coordinates) or a key press on the queue as the window system
    // would: for runs that nobody watches, such as the tests under SDL's dummy driver.
    void postClick(int x, int y);
    void postKey(const Key& key);
    // Sleeps until an event arrives or milliseconds have passed (on drivers that cannot wait on
    // their queue, simply sleeps that long).
    void waitEvent(int milliseconds);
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
    // Whether update waits for the vertical blank or for the limiter.
    bool vsyncActive() const { return vsyncActive_; }
    const FrameLimiter* limiter() const { return limiter_.get(); }
    // The window's size on screen (its size in pixels once open).
    void windowSize(int& width, int& height) const;
    // Where the picture went on the last update (or open).
    const PictureLayout& pictureLayout() const { return layout_; }
    bool fit() const { return fit_; }
    // For tests: whether full screen has hidden the mouse cursor.
    bool cursorHidden() const;
    // Empty when the scale asked for was honoured at open; otherwise why not and what was
    // taken instead, for the viewer to pass on.
    const std::string& scaleNote() const { return scaleNote_; }

private:
    void requireOpen(const char* operation) const;
    // Undoes a half-done open and throws the SDL error that stopped it.
    [[noreturn]] void failOpen(const char* operation);
    LayoutRequest request(bool forWindow) const;
    // Fits the picture to the present output size (again after a size or mode change).
    void relayout();
    void relayoutSurface();
    // Fit's frame: the two stretches into the window's surface.
    void drawFit();
    // Shows or hides the mouse cursor as the mode asks.
    void applyCursor();
    // Notes when the scale asked for could not be shown on this output.
    void checkScale(int outputW, int outputH, bool window);

    bool vsync_ = false;
    bool nearest_ = false;
    bool windowed_ = false;
    bool fit_ = false;
    int windowScale_ = -1;  // unset
    int refreshRate_ = 0;
    bool vsyncActive_ = false;
    int keepRows_ = 0;
    bool waitsOnQueue_ = false;      // the video driver can sleep on its event queue
    int outputW_ = 0, outputH_ = 0;  // the output size relayout() last fitted to
    PictureLayout layout_;
    std::string scaleNote_;
    std::unique_ptr<FrameLimiter> limiter_;

    int width_ = 0;
    int height_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Fit: the last frame loaded, the window's surface it was laid out for, and the shown rows
    // enlarged by whole pixels.
    SDL_Surface* source_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Surface* enlarged_ = nullptr;
};

}  // namespace ptc
