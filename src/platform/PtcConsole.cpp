#include "platform/PtcConsole.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/FrameLimiter.h"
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

Console::Console() = default;

Console::~Console() { close(); }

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

void Console::open(const std::string& title, int width, int height, const Format& format, int pages) {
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

    // Full screen ignores the size; it is the window's when the viewer leaves full screen.
    int windowW = width, windowH = height;
    windowPixels(width, height, windowW, windowH);
    Uint32 windowFlags = windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                               windowH, windowFlags);
    if (!window_) {
        DynamicError error = sdlError("console open (window)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw error;
    }
    width_ = width;
    height_ = height;

    // The scale filter is read when a texture is created: nearest keeps the pixels square.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, nearest_ || fit_ ? "0" : "1");
    Uint32 rendererFlags = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) failOpen("console open (renderer)");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                 height);
    // The show's pixels carry no alpha (the top byte is often 0): the texture replaces what is
    // under it instead of blending, or most frames would come out transparent.
    if (!texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0)
        failOpen("console open (texture)");
    outputW_ = outputH_ = 0;
    layout();

    SDL_RendererInfo info{};
    vsyncActive_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                   (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    refreshRate_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    limiter_ = std::make_unique<FrameLimiter>(refreshRate_, vsyncActive_);
    // X11 and Wayland sleep on their connection until an event comes; the others only poll.
    waitsOnQueue_ = driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "wayland") == 0);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void Console::windowPixels(int width, int height, int& windowW, int& windowH) const {
    SDL_Rect usable{0, 0, 0, 0};
    bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    int scale = windowScale_;
    if (fit_ && known) {
        double s = std::min(double(usable.w) / width, double(usable.h) / height);
        if (s >= 1.0) {
            windowW = int(width * s);
            windowH = int(height * s);
            return;
        }
    }
    if (scale == 0) {
        scale = known ? std::max(1, std::min(usable.w / width, usable.h / height)) : 1;
    }
    windowW = width * scale;
    windowH = height * scale;
}

void Console::layout() {
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) failOpen("console open (output size)");
    if (outputW == outputW_ && outputH == outputH_) return;
    outputW_ = outputW;
    outputH_ = outputH;
    if (fit_) {
        // Placed by hand in update: no logical size.
        if (SDL_RenderSetLogicalSize(renderer_, 0, 0) != 0) failOpen("console layout");
        int k = std::max(1, std::min(outputW / width_, outputH / height_));
        if (k != fitScale_ && SDL_RenderTargetSupported(renderer_)) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          width_ * k, height_ * k);
            if (!enlarged_ || SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE) != 0 ||
                SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear) != 0)
                failOpen("console layout (enlarged picture)");
            fitScale_ = k;
        }
        if (!enlarged_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        return;
    }
    // Logical size letterboxes the picture; integer scale keeps whole-pixel steps where the
    // output holds the picture at least once. On a smaller output SDL would crop the picture
    // at scale 1, so there it scales down smoothly instead.
    bool wholePixels = nearest_ && outputW >= width_ && outputH >= height_;
    if (SDL_RenderSetLogicalSize(renderer_, width_, height_) != 0 ||
        SDL_RenderSetIntegerScale(renderer_, wholePixels ? SDL_TRUE : SDL_FALSE) != 0)
        failOpen("console open (logical size)");
}

void Console::failOpen(const char* operation) {
    DynamicError error = sdlError(operation);  // before close() can change SDL's message
    close();
    throw error;
}

void Console::close() {
    if (!window_) return;
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    enlarged_ = nullptr;
    fitScale_ = 0;
    limiter_.reset();
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Console::update() {
    requireOpen("console update");
    layout();  // a switch to or from full screen changes the output
    // Clearing first keeps the bars black whatever the renderer left in its back buffer.
    if (SDL_RenderClear(renderer_) != 0) throwSdlError("console update");
    if (!fit_) {
        if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) throwSdlError("console update");
    } else {
        double s = std::min(double(outputW_) / width_, double(outputH_) / height_);
        int w = std::max(1, int(width_ * s)), h = std::max(1, int(height_ * s));
        SDL_Rect to{(outputW_ - w) / 2, (outputH_ - h) / 2, w, h};
        SDL_Texture* picture = texture_;
        if (enlarged_) {
            // Whole pixels first (nearest), then the smooth last step to the output's size.
            if (SDL_SetRenderTarget(renderer_, enlarged_) != 0 ||
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0 ||
                SDL_SetRenderTarget(renderer_, nullptr) != 0)
                throwSdlError("console update (enlarge)");
            picture = enlarged_;
        }
        if (SDL_RenderCopy(renderer_, picture, nullptr, &to) != 0) throwSdlError("console update");
    }
    limiter_->wait();
    SDL_RenderPresent(renderer_);
}

void Console::load(const uint32_t* pixels, int width, int height, int stride) {
    requireOpen("console load");
    if (width != width_ || height != height_)
        throw DynamicError("console load: a " + std::to_string(width) + " x " + std::to_string(height) +
                           " surface does not fit a " + std::to_string(width_) + " x " +
                           std::to_string(height_) + " console");
    if (SDL_UpdateTexture(texture_, nullptr, pixels, stride * 4) != 0) throwSdlError("console load");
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

bool Console::nextKey(Key& key) {
    requireOpen("console key");
    pumpKeyEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) {
        key = Key{virtualKeyFromSdl(e.key.keysym.sym)};
        return true;
    }
    if (peekEvent(SDL_QUIT)) {
        key = Key{vk::Escape};
        return true;
    }
    return false;
}

void Console::waitEvent(int milliseconds) {
    requireOpen("console wait");
    if (milliseconds <= 0) return;
    if (waitsOnQueue_) SDL_WaitEventTimeout(nullptr, milliseconds);
    else SDL_Delay(Uint32(milliseconds));
}

void Console::setFullscreen(bool fullscreen) {
    requireOpen("console full screen");
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        throwSdlError("console full screen");
    windowed_ = !fullscreen;
}

void Console::windowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

std::string Console::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

bool Console::fullscreen() const {
    return window_ &&
           (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Console::requireOpen(const char* operation) const {
    if (!window_) throw DynamicError(std::string(operation) + ": the console is not open");
}

}  // namespace ptc
