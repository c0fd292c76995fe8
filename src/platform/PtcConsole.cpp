#include "platform/PtcConsole.h"

#include <SDL.h>

#include "platform/PtcError.h"

namespace ptc {

namespace {

bool peekEvent(SDL_EventType type) {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, type, type) > 0;
}

// Pumps SDL's events and keeps only key presses and close requests. Nothing else reads the
// queue, and a full queue (mouse motion, text input, key releases over a long show) would
// drop the key press that should end the show.
void pumpKeyEvents() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_QUIT - 1);
    SDL_FlushEvents(SDL_QUIT + 1, SDL_KEYDOWN - 1);
    SDL_FlushEvents(SDL_KEYDOWN + 1, SDL_LASTEVENT);
}

}  // namespace

Console::~Console() {
    close();
}

bool Console::option(const std::string& text) {
    if (text == "synchronized update") {
        vsync_ = true;
    } else if (text == "center nearest") {
        nearest_ = true;
    } else if (text == "windowed output") {
        windowed_ = true;
    } else if (text == "fullscreen output") {
        windowed_ = false;
    } else {
        return false;
    }
    return true;
}

void Console::open(const std::string& title, int width, int height, const Format& format,
                   int pages) {
    if (width <= 0 || height <= 0)
        throw DynamicError("console open: invalid size " + std::to_string(width) + " x " +
                           std::to_string(height));
    if (!format.isArgb32())
        throw DynamicError("console open: only the 32-bit 0x00RRGGBB format can be shown");
    close();

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throwSdlError("console open (video init)");
    // Without a display SDL quietly falls back to its offscreen driver, and the show would
    // play to nobody. Only a viewer who asks for a screen-less driver gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && SDL_strcmp(driver, "offscreen") == 0 &&
        !(asked && SDL_strcasecmp(asked, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw DynamicError(
            "console open: no display found (set DISPLAY, or SDL_VIDEODRIVER=dummy to run "
            "without one)");
    }

    Uint32 windowFlags = windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, windowFlags);
    if (!window_) {
        DynamicError error = sdlError("console open (window)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw error;
    }
    width_ = width;
    height_ = height;

    // The scale filter is read when a texture is created: nearest keeps the pixels square.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nearest_ ? "0" : "1");
    Uint32 rendererFlags = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) failOpen("console open (renderer)");
    // Logical size letterboxes the picture; integer scale keeps whole-pixel steps where the
    // output holds the picture at least once. On a smaller output SDL would crop the picture
    // at scale 1, so there it scales down smoothly instead.
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0)
        failOpen("console open (output size)");
    bool wholePixels = nearest_ && outputW >= width && outputH >= height;
    if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0 ||
        SDL_RenderSetIntegerScale(renderer_, wholePixels ? SDL_TRUE : SDL_FALSE) != 0)
        failOpen("console open (logical size)");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    // The show's pixels carry no alpha (the top byte is often 0): the texture replaces what is
    // under it instead of blending, or most frames would come out transparent.
    if (!texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0)
        failOpen("console open (texture)");
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void Console::failOpen(const char* operation) {
    DynamicError error = sdlError(operation);  // before close() can change SDL's message
    close();
    throw error;
}

void Console::close() {
    if (!window_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Console::update() {
    requireOpen("console update");
    // Clearing first keeps the bars black whatever the renderer left in its back buffer.
    if (SDL_RenderClear(renderer_) != 0 ||
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        throwSdlError("console update");
    SDL_RenderPresent(renderer_);
}

void Console::load(const uint32_t* pixels, int width, int height, int stride) {
    requireOpen("console load");
    if (width != width_ || height != height_)
        throw DynamicError("console load: a " + std::to_string(width) + " x " +
                           std::to_string(height) + " surface does not fit a " +
                           std::to_string(width_) + " x " + std::to_string(height_) + " console");
    if (SDL_UpdateTexture(texture_, nullptr, pixels, stride * 4) != 0)
        throwSdlError("console load");
}

bool Console::key() {
    requireOpen("console key");
    pumpKeyEvents();
    return peekEvent(SDL_KEYDOWN) || peekEvent(SDL_QUIT);
}

Key Console::read() {
    requireOpen("console read");
    for (;;) {
        pumpKeyEvents();
        SDL_Event e;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0)
            return Key{virtualKeyFromSdl(e.key.keysym.sym)};
        if (peekEvent(SDL_QUIT)) return Key{vk::Escape};
        SDL_Delay(10);
    }
}

std::string Console::title() const {
    return window_ ? SDL_GetWindowTitle(window_) : "";
}

bool Console::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                          SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Console::requireOpen(const char* operation) const {
    if (!window_) throw DynamicError(std::string(operation) + ": the console is not open");
}

}  // namespace ptc
