#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DummyDrivers.h"
#include "TinyXm.h"
#include "platform/DisplayDriver.h"
#include "platform/SdlMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/DemoRunner.h"

namespace {

// Draws one frame, remembers where it was asked to draw, and presses a key so the show ends.
class OneFramePart : public DemoPart {
public:
    void init(Bitmap*) override {}
    void render(Bitmap* target, float) override {
        drawnInto = target->pixels;
        width = target->width;
        height = target->height;
        for (int i = 0; i < width * height; ++i) target->pixels[i] = 0x00ABCDEF;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
    }
    void onAction(int) override {}

    uint32_t* drawnInto = nullptr;
    int width = 0, height = 0;
};

// Fills the intro's three seconds (the intro always fades in the first part) and is over by
// the time the main loop starts.
class IntroPart : public DemoPart {
public:
    void init(Bitmap*) override {}
    void render(Bitmap*, float) override {}
    void onAction(int) override {}
};

TEST(RunnerOnPlatform, TheShowDrawsRows64To319OfTheDisplayAndAKeyEndsIt) {
    useDummyDrivers();
    std::string dir = ::testing::TempDir();
    std::string music = dir + "vt_runner_song.xm", times = dir + "vt_runner_times.tsc";
    ASSERT_TRUE(TinyXm().write(music));
    std::ofstream(times) << "ZMV TIMESCRIPT\n2\n0\n1\n1\n30\n";

    Demo demo(512, 256, 32, 1);
    IntroPart intro;
    OneFramePart part;
    demo.addPart(&intro);
    demo.addPart(&part);
    DisplayDriver display;
    SdlMusicPlayer player;
    DemoRunner runner(&display, &player);
    ::testing::internal::CaptureStdout();
    runner.run(&demo, times.c_str(), music.c_str());
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(display.console().width(), 512);
    EXPECT_EQ(display.console().height(), 384);
    const uint32_t* surface = display.frameBitmap()->pixels;
    EXPECT_EQ(part.drawnInto, surface + 64 * 512);
    EXPECT_EQ(part.width, 512);
    EXPECT_EQ(part.height, 256);
    EXPECT_EQ(surface[64 * 512 - 1], 0u);  // the band above stays black
    EXPECT_EQ(surface[320 * 512], 0u);     // and the band below
    EXPECT_EQ(surface[64 * 512], 0x00ABCDEFu);
    EXPECT_TRUE(display.keyPressed()) << "the key that ended the show was consumed";
    player.release();
}

}  // namespace
