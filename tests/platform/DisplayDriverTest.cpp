/*
 * Drives DisplayDriver through real SDL calls on SDL's dummy drivers, so no screen is needed. Most
 * tests open a display, draw into its frame bitmap or push events onto SDL's queue, then check
 * what the driver reports back through console(), frameBitmap(), keyPressed() and readKey(). The
 * misuse test goes the other way: it calls before any open and locks a surface twice, expecting
 * ptc::DynamicError. The last test needs no display and checks the key code table alone.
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

class DisplayDriverTest : public ::testing::Test {
protected:
    // Runs after the display member is constructed but before the test body, so the driver
    // variables are set before any test calls open.
    void SetUp() override { useDummyDrivers(); }

    // Callers assert the result: a key that never arrives would leave readKey waiting.
    static bool pushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        // SDL_PushEvent returns 1 only when the event was queued; 0 means it was filtered out and
        // a negative value is an error, such as a full queue.
        return SDL_PushEvent(&e) == 1;
    }

    DisplayDriver display;
};

TEST_F(DisplayDriverTest, OpensTheShowsFullScreenConsoleWithTheFrameOnTheSurface) {
    display.open(512, 384, 0, 32);
    // This reference is read again after close(), so closing must leave the Console object itself
    // in place.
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
    // The bitmap is a view onto memory that belongs to something else, so it must not free its
    // pixels.
    EXPECT_FALSE(frame->ownsPixels());
    EXPECT_EQ(frame->width, 512);
    EXPECT_EQ(frame->height, 384);
    // Nothing has drawn yet: the letterbox rows the show never touches start black.
    for (int i = 0; i < 512 * 384; ++i) ASSERT_EQ(frame->pixels[i], 0u) << "pixel " << i;
    display.show();
    display.close();
    EXPECT_FALSE(console.isOpen());
}

// 256 is 0x100, whose low byte is 0, so it opens full screen like 0; 257 is 0x101, low byte 1, and
// opens a window like 1.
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
    // Two rows of 512 make 1024 pixels, so the copy fills surface indices 0 to 1023 and index
    // 1024, the start of the third row, must stay black.
    Bitmap picture(512, 2);
    for (int i = 0; i < 1024; ++i) picture.pixels[i] = 0x00010203u * uint32_t(i);
    display.showBitmap(picture);
    const uint32_t* surface = display.frameBitmap()->pixels;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(surface[i], picture.pixels[i]) << "pixel " << i;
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
    display.show();
}

TEST_F(DisplayDriverTest, AWaitingKeyIsSeenUntilReadAndReadOnce) {
    struct Case {
        SDL_Keycode key;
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
        // The second peek catches a keyPressed that takes the key off the queue, which would leave
        // readKey below waiting.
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
    // A quit request reads as Escape, but unlike a real key it is not used up by the read.
    EXPECT_EQ(display.readKey().code, ptc::vk::Escape);
    EXPECT_TRUE(display.keyPressed());  // every later wait ends too
}

TEST_F(DisplayDriverTest, AKeyIsNotLostBehindAQueueFullOfOtherEvents) {
    display.open(512, 384, 1, 32);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // SDL2 caps its queue at 65535 events, so the push fails before 70000; the bound only stops
    // the loop if it never does.
    int pushed = 0;
    while (pushed < 70000 && SDL_PushEvent(&motion) == 1) ++pushed;
    // This poll has to clear out the motion events as well as report no key, or the push below
    // finds no room.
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
    surface.lock();
    EXPECT_THROW(surface.lock(), ptc::DynamicError);
    ptc::Console console;
    EXPECT_THROW(surface.copy(console), ptc::DynamicError);  // locked, and not open
    // With the lock gone, the closed console is the only reason left for the next copy to throw.
    surface.unlock();
    EXPECT_THROW(surface.copy(console), ptc::DynamicError);  // not open
}

// Letters and digits map to their ASCII codes, keypad Enter shares 13 with Return, and a key
// without a mapping, here volume up, gives 0.
TEST(VirtualKeys, SdlKeysMapToVirtualKeyCodes) {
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
