#include "platform/PtcConsole.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/FrameLimiter.h"
#include "platform/PtcError.h"

namespace ptc {

namespace {

bool peekEvent(SDL_EventType type) {
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, type, type) > 0;
}

// Pumps SDL's events and keeps only key presses, mouse button presses and close requests.
// Nothing else reads the queue, and a full queue (mouse motion, text input, key releases over
// a long show) would drop the key press that should end the show.
void pumpKeyEvents() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_QUIT - 1);
    SDL_FlushEvents(SDL_QUIT + 1, SDL_KEYDOWN - 1);
    SDL_FlushEvents(SDL_KEYDOWN + 1, SDL_MOUSEBUTTONDOWN - 1);
    SDL_FlushEvents(SDL_MOUSEBUTTONDOWN + 1, SDL_LASTEVENT);
}

Key keyOf(const SDL_Event& e) {
    return Key{virtualKeyFromSdl(e.key.keysym.sym), (e.key.keysym.mod & KMOD_SHIFT) != 0};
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
    width_ = width;
    height_ = height;
    int windowW = width, windowH = height, taken = 0;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    planWindow(request(true), usable.w, usable.h, windowW, windowH, taken);
    scaleNote_.clear();
    if (windowed_) checkScale(usable.w, usable.h, true);
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | (windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                               windowH, windowFlags);
    if (!window_) {
        DynamicError error = sdlError("console open (window)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw error;
    }
    SDL_SetWindowMinimumSize(window_, std::max(1, width / 4), std::max(1, height / 4));

    if (fit_) {
        // X11's own shared-memory framebuffer; elsewhere SDL picks (and may stage it through a
        // texture: Wayland has no framebuffer of its own). A hint from the environment wins.
        if (driver && SDL_strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        source_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!source_) failOpen("console open (picture)");
        SDL_FillRect(source_, nullptr, 0);
        if (!SDL_GetWindowSurface(window_)) failOpen("console open (window surface)");
        vsyncActive_ = false;
    } else {
        // The scale filter is read when a texture is created: nearest keeps the pixels square.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        Uint32 rendererFlags = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) failOpen("console open (renderer)");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                     height);
        // The show's pixels carry no alpha (the top byte is often 0): the texture replaces what
        // is under it instead of blending, or most frames would come out transparent.
        if (!texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0)
            failOpen("console open (texture)");
        SDL_RendererInfo info{};
        vsyncActive_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    outputW_ = outputH_ = 0;
    relayout();
    if (!windowed_) checkScale(outputW_, outputH_, false);
    applyCursor();

    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    refreshRate_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    limiter_ = std::make_unique<FrameLimiter>(refreshRate_, vsyncActive_);
    // X11 and Wayland sleep on their connection until an event comes; the others only poll.
    waitsOnQueue_ = driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "wayland") == 0);

    if (fit_) {
        drawFit();
        if (SDL_UpdateWindowSurface(window_) != 0) failOpen("console open (first frame)");
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    }
}

LayoutRequest Console::request(bool forWindow) const {
    LayoutRequest r;
    r.displayW = width_;
    r.displayH = height_;
    r.keepRows = keepRows_;
    r.fit = fit_;
    // A window's scale sets its first size; the picture then follows the window. Full screen
    // keeps the scale asked for.
    r.scale = windowScale_ < 0 ? (forWindow ? 1 : 0) : forWindow || !windowed_ ? windowScale_ : 0;
    return r;
}

void Console::checkScale(int outputW, int outputH, bool window) {
    if (fit_ || windowScale_ <= 0 || outputW <= 0 || outputH <= 0) return;
    int largest = largestScale(request(window), outputW, outputH);
    if (windowScale_ <= largest) return;
    int keep = keepRows_ > 0 && keepRows_ < height_ ? keepRows_ : height_;
    scaleNote_ = "scale " + std::to_string(windowScale_) + " does not fit: " + std::to_string(width_) +
                 " x " + std::to_string(keep) + " times " + std::to_string(windowScale_) + " is " +
                 std::to_string(width_ * windowScale_) + " x " + std::to_string(keep * windowScale_) +
                 (window ? ", the desktop has " : ", the screen is ") + std::to_string(outputW) + " x " +
                 std::to_string(outputH) + "; showing scale " + std::to_string(std::max(1, largest));
}

void Console::relayout() {
    if (fit_) return relayoutSurface();
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) != 0) failOpen("console open (output size)");
    if (outputW == outputW_ && outputH == outputH_) return;
    outputW_ = outputW;
    outputH_ = outputH;
    layout_ = planLayout(request(false), outputW, outputH);
    // Whole pixels stay square (nearest); a picture scaled down is smoothed instead.
    if (SDL_SetTextureScaleMode(texture_, layout_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) != 0)
        failOpen("console layout");
}

void Console::relayoutSurface() {
    // A resize or a switch to or from full screen gives the window a new surface.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) throwSdlError("console update (window surface)");
    if (target == target_ && target->w == outputW_ && target->h == outputH_) return;
    target_ = target;
    outputW_ = target->w;
    outputH_ = target->h;
    PictureLayout l = planLayout(request(false), outputW_, outputH_);
    if (!enlarged_ || !(l.scale == layout_.scale && l.rows == layout_.rows) ||
        enlarged_->format->format != target->format->format) {
        if (enlarged_) SDL_FreeSurface(enlarged_);
        enlarged_ = nullptr;
        if (l.scale > 0) {
            enlarged_ = SDL_CreateRGBSurfaceWithFormat(0, width_ * l.scale, l.rows * l.scale, 32,
                                                       target->format->format);
            if (!enlarged_) throwSdlError("console layout (enlarged picture)");
        }
    }
    layout_ = l;
    SDL_FillRect(target_, nullptr, 0);
}

void Console::drawFit() {
    if (!enlarged_ || !target_) return;
    SDL_Rect from{0, layout_.firstRow, width_, layout_.rows};
    SDL_Rect to{layout_.x, layout_.y, layout_.w, layout_.h};
    bool sameFormat = source_->format->format == target_->format->format;
    // Whole pixels straight to the window when that is the size; otherwise whole pixels to
    // the intermediate picture and one smooth stretch from it to the size.
    if (!layout_.smooth) {
        if ((sameFormat ? SDL_SoftStretch(source_, &from, target_, &to)
                        : SDL_BlitScaled(source_, &from, target_, &to)) != 0)
            throwSdlError("console update (enlarge)");
        return;
    }
    if ((sameFormat ? SDL_SoftStretch(source_, &from, enlarged_, nullptr)
                    : SDL_BlitScaled(source_, &from, enlarged_, nullptr)) != 0)
        throwSdlError("console update (enlarge)");
    // The linear stretch needs four bytes a pixel; a rarer window surface gets nearest.
    int done = target_->format->BytesPerPixel == 4 ? SDL_SoftStretchLinear(enlarged_, nullptr, target_, &to)
                                                   : SDL_BlitScaled(enlarged_, nullptr, target_, &to);
    if (done != 0) throwSdlError("console update (smooth)");
}

void Console::applyCursor() {
    SDL_ShowCursor(windowed_ ? SDL_ENABLE : SDL_DISABLE);
}

bool Console::cursorHidden() const { return window_ && SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; }

void Console::failOpen(const char* operation) {
    DynamicError error = sdlError(operation);  // before close() can change SDL's message
    close();
    throw error;
}

void Console::close() {
    if (!window_) return;
    if (enlarged_) SDL_FreeSurface(enlarged_);
    if (source_) SDL_FreeSurface(source_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    enlarged_ = source_ = target_ = nullptr;
    layout_ = PictureLayout();
    limiter_.reset();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Console::update() {
    requireOpen("console update");
    relayout();  // a resize or a switch to or from full screen changes the output
    if (fit_) {
        drawFit();
        // The bars around the picture: the window's surface keeps what was last put there.
        const PictureLayout& l = layout_;
        SDL_Rect bars[4] = {{0, 0, outputW_, l.y},
                            {0, l.y + l.h, outputW_, outputH_ - l.y - l.h},
                            {0, l.y, l.x, l.h},
                            {l.x + l.w, l.y, outputW_ - l.x - l.w, l.h}};
        SDL_FillRects(target_, bars, 4, 0);
        limiter_->wait();
        if (SDL_UpdateWindowSurface(window_) != 0) throwSdlError("console update");
        return;
    }
    // Clearing first keeps the bars black whatever the renderer left in its back buffer.
    if (SDL_RenderClear(renderer_) != 0) throwSdlError("console update");
    SDL_Rect from{0, layout_.firstRow, width_, layout_.rows};
    SDL_Rect to{layout_.x, layout_.y, layout_.w, layout_.h};
    if (layout_.scale > 0 && SDL_RenderCopy(renderer_, texture_, &from, &to) != 0)
        throwSdlError("console update");
    limiter_->wait();
    SDL_RenderPresent(renderer_);
}

void Console::load(const uint32_t* pixels, int width, int height, int stride) {
    requireOpen("console load");
    if (width != width_ || height != height_)
        throw DynamicError("console load: a " + std::to_string(width) + " x " + std::to_string(height) +
                           " surface does not fit a " + std::to_string(width_) + " x " +
                           std::to_string(height_) + " console");
    if (fit_) {
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(source_->pixels) + size_t(y) * size_t(source_->pitch),
                        pixels + size_t(y) * size_t(stride), size_t(width) * 4);
        return;
    }
    if (SDL_UpdateTexture(texture_, nullptr, pixels, stride * 4) != 0) throwSdlError("console load");
}

bool Console::key() {
    requireOpen("console key");
    pumpKeyEvents();
    // A viewer that asks only whether a key waits takes no clicks: they do not pile up.
    SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
    return peekEvent(SDL_KEYDOWN) || peekEvent(SDL_QUIT);
}

Key Console::read() {
    requireOpen("console read");
    for (;;) {
        pumpKeyEvents();
        SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
        SDL_Event e;
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) return keyOf(e);
        if (peekEvent(SDL_QUIT)) return Key{vk::Escape};
        SDL_Delay(10);
    }
}

bool Console::nextKey(Key& key) {
    requireOpen("console key");
    pumpKeyEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) {
        key = keyOf(e);
        return true;
    }
    if (peekEvent(SDL_QUIT)) {
        key = Key{vk::Escape};
        return true;
    }
    return false;
}

bool Console::nextClick(Click& click) {
    requireOpen("console click");
    pumpKeyEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0) {
        if (e.button.button != SDL_BUTTON_LEFT) continue;
        // Window coordinates to the output's pixels (they differ on a high-density screen),
        // then through the layout to the display's pixels.
        int windowW = 0, windowH = 0;
        const int outW = outputW_, outH = outputH_;  // what the layout was planned for
        SDL_GetWindowSize(window_, &windowW, &windowH);
        const double ox = windowW > 0 && outW > 0 ? double(e.button.x) * outW / windowW : e.button.x;
        const double oy = windowH > 0 && outH > 0 ? double(e.button.y) * outH / windowH : e.button.y;
        const PictureLayout& l = layout_;
        if (l.w <= 0 || l.h <= 0 || ox < l.x || oy < l.y || ox >= l.x + l.w || oy >= l.y + l.h) continue;
        click.x = std::min(width_ - 1, int((ox - l.x) * width_ / l.w));
        click.y = std::min(height_ - 1, l.firstRow + int((oy - l.y) * l.rows / l.h));
        return true;
    }
    return false;
}

void Console::postClick(int x, int y) {
    requireOpen("console post click");
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void Console::postKey(const Key& key) {
    requireOpen("console post key");
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sdlKeyFromVirtual(key.code);
    e.key.keysym.mod = key.shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&e);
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
    outputW_ = outputH_ = 0;  // the scale rule differs between the modes
    applyCursor();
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
