/*
 * Runs the display driver and its console on SDL's dummy drivers and checks what a caller can
 * observe: the console's settings, the pixels that reach the surface and the window, the picture's
 * layout, waiting keys and the errors raised on misuse. The picture tests write through the frame
 * bitmap or resize the SDL window behind the console's back, call show, and only then read the
 * layout or the window's pixels. The key tests push events into SDL's own queue, which keyPressed
 * peeks at and readKey consumes. The key code mapping is tested apart, with no display at all.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "DummyDrivers.h"
#include "platform/DisplayDriver.h"
#include "platform/PtcError.h"
#include "platform/PtcKey.h"
#include "platform/PtcSurface.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a display that nobody
// has opened; MisuseRaisesTheConsoleError relies on that.
class DisplayDriverTest : public ::testing::Test {
protected:
    // Runs after the display member is constructed but before the test body, so the dummy drivers
    // are chosen before any test opens a window.
    void SetUp() override { useDummyDrivers(); }

    // Callers assert the result: a key that never arrives would leave readKey waiting.
    static bool pushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        // SDL_PushEvent gives 1 only when the event was queued; 0 (filtered out) and negative
        // values (errors such as a full queue) both count as failure here.
        return SDL_PushEvent(&e) == 1;
    }

    DisplayDriver display;
};

TEST_F(DisplayDriverTest, OpensTheShowsFullScreenConsoleWithTheFrameOnTheSurface) {
    display.open(512, 384, 0, 32);
    // The reference is used again after close, so the console object must outlive its window.
    const ptc::Console& console = display.console();
    EXPECT_TRUE(console.isOpen());
    EXPECT_EQ(console.title(), "PTC-driver");
    EXPECT_EQ(console.width(), 512);
    EXPECT_EQ(console.height(), 384);
    EXPECT_TRUE(console.fullscreen());
    EXPECT_TRUE(console.vsync());
    EXPECT_TRUE(console.nearest());

    Bitmap* frame = display.frameBitmap();
    ASSERT_NE(frame->pixels, nullptr);
    // The bitmap only borrows the surface's memory, so it must not free the pixels.
    EXPECT_FALSE(frame->ownsPixels());
    EXPECT_EQ(frame->width, 512);
    EXPECT_EQ(frame->height, 384);
    // Nothing has drawn yet: the letterbox rows the show never touches start black.
    for (int i = 0; i < 512 * 384; ++i) ASSERT_EQ(frame->pixels[i], 0u) << "pixel " << i;
    display.show();
    display.close();
    EXPECT_FALSE(console.isOpen());
}

TEST_F(DisplayDriverTest, OnlyTheLowByteOfWindowedCounts) {
    struct Case {
        int windowed;
        bool fullscreen;
    } cases[] = {{0, true}, {1, false}, {256, true}, {257, false}};
    for (const Case& c : cases) {
        display.open(64, 48, c.windowed, 32);
        EXPECT_EQ(display.console().fullscreen(), c.fullscreen) << "windowed " << c.windowed;
        display.close();
    }
}

TEST_F(DisplayDriverTest, ShowBitmapCopiesToTheStartOfTheSurface) {
    display.open(512, 384, 1, 32);
    Bitmap picture(512, 2);
    // The values differ for every i, so a shifted or reordered copy is caught. From i = 255 on the
    // product passes 0x00FFFFFF, so the top byte is compared too.
    for (int i = 0; i < 1024; ++i) picture.pixels[i] = 0x00010203u * uint32_t(i);
    display.showBitmap(picture);
    const uint32_t* surface = display.frameBitmap()->pixels;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(surface[i], picture.pixels[i]) << "pixel " << i;
    // The picture is as wide as the surface and two rows high, so index 1024 is the first pixel of
    // the third row, which the copy must leave black.
    EXPECT_EQ(surface[1024], 0u);
    // The frame pointer survives the lock/unlock of showBitmap: drawing through it still shows.
    display.frameBitmap()->pixels[512 * 200] = 0x00FFFFFF;
    display.show();
}

TEST_F(DisplayDriverTest, ReopenKeepsTheSizeAndTitle) {
    display.open(320, 200, 1, 32);
    display.reopen();
    EXPECT_EQ(display.console().width(), 320);
    EXPECT_EQ(display.console().height(), 200);
    EXPECT_EQ(display.console().title(), "PTC-driver");
    // show throws on a display that is not open, so this also proves that reopen left a usable
    // console.
    display.show();
}

TEST_F(DisplayDriverTest, AWaitingKeyIsSeenUntilReadAndReadOnce) {
    struct Case {
        SDL_Keycode key;
        // The code is the virtual key code; the four flags after it are set for the matching arrow
        // key alone.
        uint8_t code, down, up, left, right;
    } cases[] = {
        {SDLK_LEFT, 37, 0, 0, 1, 0},   {SDLK_UP, 38, 0, 1, 0, 0},     {SDLK_RIGHT, 39, 0, 0, 0, 1},
        {SDLK_DOWN, 40, 1, 0, 0, 0},   {SDLK_a, 65, 0, 0, 0, 0},      {SDLK_SPACE, 32, 0, 0, 0, 0},
        {SDLK_ESCAPE, 27, 0, 0, 0, 0}, {SDLK_RETURN, 13, 0, 0, 0, 0},
    };
    display.open(512, 384, 1, 32);
    EXPECT_FALSE(display.keyPressed());
    for (const Case& c : cases) {
        ASSERT_TRUE(pushKey(c.key)) << SDL_GetError();
        EXPECT_TRUE(display.keyPressed()) << SDL_GetKeyName(c.key);
        // The first peek may already have taken the event out of SDL's queue, so a second one
        // proves the key is still held for readKey.
        EXPECT_TRUE(display.keyPressed()) << SDL_GetKeyName(c.key) << ": consumed by a peek";
        KeyState k = display.readKey();
        EXPECT_EQ(k.code, c.code) << SDL_GetKeyName(c.key);
        EXPECT_EQ(k.down, c.down);
        EXPECT_EQ(k.up, c.up);
        EXPECT_EQ(k.left, c.left);
        EXPECT_EQ(k.right, c.right);
        EXPECT_FALSE(display.keyPressed()) << SDL_GetKeyName(c.key) << ": not consumed by read";
    }
}

TEST_F(DisplayDriverTest, ClosingTheWindowCountsAsAKeyThatStays) {
    display.open(512, 384, 1, 32);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(display.keyPressed());
    // No key was pushed: the quit event itself is what ends the read, reported as Escape.
    EXPECT_EQ(display.readKey().code, ptc::vk::Escape);
    EXPECT_TRUE(display.keyPressed());  // every later wait ends too
}

TEST_F(DisplayDriverTest, AKeyIsNotLostBehindAQueueFullOfOtherEvents) {
    display.open(512, 384, 1, 32);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Pushing stops at the first event SDL refuses; 70000 merely bounds the loop.
    int pushed = 0;
    while (pushed < 70000 && SDL_PushEvent(&motion) == 1) ++pushed;
    // This peek has to clear the motion events as well as answer no, since otherwise the queue has
    // no room for the key pushed next.
    EXPECT_FALSE(display.keyPressed());
    ASSERT_TRUE(pushKey(SDLK_SPACE)) << "the queue is still full: " << SDL_GetError();
    EXPECT_TRUE(display.keyPressed());
    EXPECT_EQ(display.readKey().code, ptc::vk::Space);
}

TEST_F(DisplayDriverTest, MisuseRaisesTheConsoleError) {
    EXPECT_THROW(display.show(), ptc::DynamicError);
    EXPECT_THROW(display.keyPressed(), ptc::DynamicError);
    EXPECT_THROW(display.open(0, 384, 0, 32), ptc::DynamicError);

    ptc::Format rgb565(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_THROW(ptc::Surface(16, 16, rgb565), ptc::DynamicError);
    ptc::Surface surface(16, 16, ptc::Format());
    // Locks do not nest: a second lock while the first is held throws.
    surface.lock();
    EXPECT_THROW(surface.lock(), ptc::DynamicError);
    ptc::Console console;
    EXPECT_THROW(surface.copy(console), ptc::DynamicError);  // locked, and not open
    // With the lock gone, the closed console is the only reason left for the copy to fail.
    surface.unlock();
    EXPECT_THROW(surface.copy(console), ptc::DynamicError);  // not open
}

// The console's window (SDL numbers windows from 1; only the console opens any here).
SDL_Window* consoleWindow() {
    // Windows opened by earlier tests may have used up the low numbers, so the search does not
    // stop at 1.
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    // Callers assert against null before they resize the window.
    return nullptr;
}

void fillFrame(DisplayDriver& display, uint32_t colour) {
    // Treats the frame as one run of width * height words, which holds only while its rows have no
    // padding between them.
    Bitmap* frame = display.frameBitmap();
    for (int i = 0; i < frame->width * frame->height; ++i) frame->pixels[i] = colour;
}

// The dummy driver's desktop is 1024 x 768: the 512 x 384 display fits twice in full screen.
TEST_F(DisplayDriverTest, FullScreenHidesTheCursorAndHonoursOrExplainsTheScale) {
    // Scale 0 picks the largest that fits: 1024 / 512 and 768 / 384 both give 2. Scale 3 would
    // need 1536 columns, so it falls back to 2 and leaves a note.
    const struct Case {
        int scale;
        int shown;
        bool note;
    } cases[] = {{0, 2, false}, {1, 1, false}, {2, 2, false}, {3, 2, true}};
    for (const Case& c : cases) {
        display.console().setWindowScale(c.scale);
        display.console().setKeepRows(288);
        display.open(512, 384, 0, 32);
        display.show();
        const ptc::Console& console = display.console();
        EXPECT_TRUE(console.cursorHidden()) << "scale " << c.scale;
        EXPECT_EQ(console.pictureLayout().scale, c.shown) << "scale " << c.scale;
        EXPECT_EQ(console.scaleNote().empty(), !c.note) << console.scaleNote();
        if (c.note) {
            EXPECT_NE(console.scaleNote().find("scale 3 does not fit"), std::string::npos) << console.scaleNote();
            EXPECT_NE(console.scaleNote().find("showing scale 2"), std::string::npos) << console.scaleNote();
        }
        // Switches the mode on the open console, so the cursor must follow each change and not
        // just the state at open.
        display.console().setFullscreen(false);
        EXPECT_FALSE(console.cursorHidden()) << "a window shows the cursor";
        display.console().setFullscreen(true);
        EXPECT_TRUE(console.cursorHidden());
        display.close();
    }
}

TEST_F(DisplayDriverTest, TheWindowsPictureFollowsItsSize) {
    display.console().setWindowScale(1);
    display.console().setKeepRows(288);
    display.open(512, 384, 1, 32);
    EXPECT_FALSE(display.console().cursorHidden());
    SDL_Window* window = consoleWindow();
    ASSERT_NE(window, nullptr);
    // The 288 kept rows, not all 384, limit the scale: at 1100 x 700, 1100 / 512 is 2.1 and 700 /
    // 288 is 2.4, giving 2, where 700 / 384 would allow only 1. At 300 x 200 not even scale 1
    // fits, so the picture is shrunk smoothly.
    const struct Case {
        int w, h;
        int scale;
        bool smooth;
    } cases[] = {{512, 384, 1, false}, {1100, 700, 2, false}, {1600, 900, 3, false}, {300, 200, 1, true}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(window, c.w, c.h);
        display.show();
        const ptc::PictureLayout& l = display.console().pictureLayout();
        EXPECT_EQ(l.scale, c.scale) << c.w << " x " << c.h;
        EXPECT_EQ(l.smooth, c.smooth) << c.w << " x " << c.h;
        EXPECT_LE(l.x + l.w, c.w);
        EXPECT_LE(l.y + l.h, c.h);
    }
}

// Fit draws into the window's own surface: whole pixels, then one smooth stretch. A frame of
// one colour comes out exactly that colour wherever the picture is, black around it.
TEST_F(DisplayDriverTest, FitFillsTheWindowSurfaceSmoothlyWithBlackAround) {
    display.console().setFit(true);
    display.console().setKeepRows(288);
    display.open(512, 384, 1, 32);
    SDL_Window* window = consoleWindow();
    ASSERT_NE(window, nullptr);
    // 1024 x 576 is exactly twice 512 x 288, so no smoothing is needed. At 900 x 600 the width
    // limits the picture (1.76 against 2.08); at 1300 x 700 the kept rows do (2.43 against 2.54).
    const struct Case {
        int w, h;
        bool smooth;
    } cases[] = {{1024, 576, false}, {900, 600, true}, {1300, 700, true}, {300, 200, true}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(window, c.w, c.h);
        fillFrame(display, 0x00123456);
        display.show();
        const ptc::PictureLayout& l = display.console().pictureLayout();
        EXPECT_EQ(l.smooth, c.smooth) << c.w << " x " << c.h;
        // Its width or its kept rows' height reaches the window's.
        EXPECT_TRUE(l.w == c.w || l.h >= c.h - 1) << c.w << " x " << c.h << ": " << l.w << " x " << l.h;
        // Fetched anew for each size, because resizing a window invalidates the surface SDL handed
        // out before.
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->w, c.w);
        // The loop below reads each pixel as one 32-bit word.
        ASSERT_EQ(shown->format->BytesPerPixel, 4);
        long wrong = 0;
        for (int y = 0; y < shown->h; ++y) {
            // The pitch counts bytes and may exceed width * 4, so the row offset is added before
            // the cast to words.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) +
                                                                    size_t(y) * size_t(shown->pitch));
            for (int x = 0; x < shown->w; ++x) {
                bool inside = x >= l.x && x < l.x + l.w && y >= l.y && y < l.y + l.h;
                uint32_t want = inside ? 0x123456u : 0u;
                // The mask ignores the top byte, which carries no colour. Every mismatch is
                // counted, but only the first three are printed, so a bad frame does not flood the
                // log.
                if ((row[x] & 0xFFFFFFu) != want && wrong++ < 3)
                    ADD_FAILURE() << c.w << " x " << c.h << " at " << x << "," << y << ": " << std::hex << row[x];
            }
        }
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h;
    }
    display.close();
}

TEST(VirtualKeys, SdlKeysMapToVirtualKeyCodes) {
    // Letters map to their capitals (SDLK_a is 97, the code 65), keypad Enter shares 13 with
    // Return, and a key with no counterpart, such as volume up, gives 0.
    struct Case {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {
        {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},     {SDLK_9, '9'},       {SDLK_F1, 112},
        {SDLK_F12, 123},   {SDLK_KP_0, 96},   {SDLK_KP_9, 105},  {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8},
        {SDLK_LSHIFT, 16}, {SDLK_DELETE, 46}, {SDLK_COMMA, 188}, {SDLK_VOLUMEUP, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ptc::virtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

}  // namespace
