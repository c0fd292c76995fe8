// The headless display every offline run of the show uses: its surface, its pacing of the
// stepped clock and the music, and the keys the caller feeds in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "TinyXm.h"
#include "core/FatalError.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/FrameClock.h"

namespace {

TEST(HeadlessDisplay, OpensOnlySensibleSizesAndKeepsTheSurfaceForTheSameSize) {
    HeadlessDisplay display;
    for (auto [w, h] : {std::pair{0, 384}, {512, 0}, {-1, 10}, {4097, 10}, {10, 4097}})
        EXPECT_THROW(display.open(w, h, 0, 32), FatalError) << w << " x " << h;
    EXPECT_EQ(display.frameBitmap(), nullptr);

    display.fillOnOpen(0xDEADBEEF);
    display.open(4, 3, 1, 32);
    Bitmap* surface = display.frameBitmap();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->pixels[11], 0xDEADBEEFu);
    surface->pixels[0] = 1;
    display.open(4, 3, 1, 32);  // the same size again: the same memory, filled again
    EXPECT_EQ(display.frameBitmap(), surface);
    EXPECT_EQ(surface->pixels[0], 0xDEADBEEFu);
}

TEST(HeadlessDisplay, ShowBitmapCopiesOnlyWhatFitsAndKeepsTheFramesAsAsked) {
    HeadlessDisplay display;
    display.keepFrames(HeadlessDisplay::Keep::All);
    display.show();  // never opened: nothing is shown
    EXPECT_EQ(display.framesShown(), 0);

    display.open(2, 2, 0, 32);
    Bitmap big(3, 3);
    for (int i = 0; i < 9; ++i) big.pixels[i] = uint32_t(i + 1);
    display.showBitmap(big);
    display.frameBitmap()->pixels[0] = 42;
    display.show();
    ASSERT_EQ(display.frames().size(), 2u);
    EXPECT_EQ(display.frames()[0], (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(display.frames()[1], (std::vector<uint32_t>{42, 2, 3, 4}));

    display.keepFrames(HeadlessDisplay::Keep::Latest);
    display.frameBitmap()->pixels[0] = 7;
    display.show();
    ASSERT_EQ(display.frames().size(), 2u);
    EXPECT_EQ(display.frames()[1][0], 7u);
}

TEST(HeadlessDisplay, KeysComeFromTheCallerAndReadKeyTakesThem) {
    std::vector<std::string> calls;
    HeadlessDisplay display;
    display.logCalls([&calls](const std::string& c) { calls.push_back(c); });
    display.open(2, 2, 0, 32);
    EXPECT_FALSE(display.keyPressed());

    display.pressKeyAfterFrames(2);
    display.show();
    EXPECT_FALSE(display.keyPressed());
    display.show();
    EXPECT_TRUE(display.keyPressed());
    EXPECT_EQ(display.readKey().code, ' ');
    EXPECT_FALSE(display.keyPressed());

    bool ready = false;
    display.pressKey();
    display.pressKeyWhen([&ready] { return ready; });  // a new rule: the old key is gone
    EXPECT_FALSE(display.keyPressed());
    ready = true;
    EXPECT_TRUE(display.keyPressed());
    display.pressKeyWhen(nullptr);
    display.readKey();

    display.pressKey();
    EXPECT_TRUE(display.keyPressed());
    display.readKey();
    // Nobody feeds a key: the poll limit presses one so that a waiting run cannot hang. It counts
    // the polls since the last frame.
    display.show();
    int64_t polls = 0;
    while (!display.keyPressed()) ++polls;
    EXPECT_EQ(polls, HeadlessDisplay::kPollLimit);
    EXPECT_EQ(calls, (std::vector<std::string>{"open 2x2 fullscreen 32", "key", "readKey", "key", "readKey",
                                               "key", "readKey", "key (poll limit)"}));
}

TEST(HeadlessDisplay, EachFrameStepsTheClockAndCarriesTheMusicOfItsTime) {
    char dir[] = "/tmp/vt-headless-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string song = std::string(dir) + "/song.xm";
    ASSERT_TRUE(TinyXm{}.write(song));

    FrameClock clock(10.0);
    OfflineMusicPlayer music;
    music.load(song.c_str());
    music.play();
    HeadlessDisplay display;
    display.pace(&clock, &music);
    std::vector<int64_t> numbers;
    std::vector<size_t> samples;
    display.onFrame([&](int64_t n, const Bitmap& surface, const std::vector<int16_t>& audio) {
        EXPECT_EQ(&surface, display.frameBitmap());
        numbers.push_back(n);
        samples.push_back(audio.size());
    });
    display.open(2, 2, 0, 32);
    for (int i = 0; i < 3; ++i) display.show();
    EXPECT_EQ(numbers, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(clock.frame(), 3);
    // A tenth of a second of stereo sound at 44100 Hz with every frame.
    EXPECT_EQ(samples, (std::vector<size_t>{8820, 8820, 8820}));
    unlink(song.c_str());
    rmdir(dir);
}

}  // namespace
