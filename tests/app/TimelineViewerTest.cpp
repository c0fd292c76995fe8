// The timeline in the running viewer, under SDL's dummy video driver: the strip in the lower
// bar beside the status line, T hiding and showing it, Shift+Right going to the next event and
// a click on the strip seeking to the time under it, where the picture is the capture's frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/Timeline.h"
#include "app/TimelineStrip.h"
#include "app/Viewer.h"
#include "app/ViewerOptions.h"
#include "image/PngWriter.h"
#include "platform/DisplayDriver.h"
#include "platform/HeadlessDisplay.h"
#include "platform/ModuleRenderer.h"
#include "platform/OfflineMusicPlayer.h"
#include "platform/PtcKey.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

#include "ScriptedDisplay.h"

namespace {

using Pixels = std::vector<uint32_t>;

constexpr int kWidth = 512, kPicture = 256;
constexpr int kBand = (384 - kPicture) / 2;
constexpr int kStatusTop = kBand + kPicture, kStripTop = kStatusTop + 16;

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

Pixels rows(const Bitmap& b, int first, int count) {
    const uint32_t* p = b.pixels + size_t(first) * size_t(b.width);
    return Pixels(p, p + size_t(count) * size_t(b.width));
}

size_t lit(const Pixels& p) { return size_t(std::count_if(p.begin(), p.end(), [](uint32_t v) { return v != 0; })); }

// The column of the cursor in a strip's rows (-1: none).
int cursorColumn(const Pixels& strip) {
    const int row = TimelineStrip::kTickTop + 1;
    for (int x = 0; x < kWidth; ++x)
        if (strip[size_t(row) * kWidth + size_t(x)] == TimelineStrip::kCursorColour) return x;
    return -1;
}

// The show's timeline as the viewer lays it out.
void showTimeline(Timeline& timeline, TimelineStrip& strip) {
    OwnedShow show(buildShow());
    OfflineMusicPlayer music;
    HeadlessDisplay memory;
    DemoRunner runner(&memory, &music);
    runner.prepare(show.get(), kTimeScriptPath, kMusicPath);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(readMusicFile(kMusicPath, bytes, error)) << error;
    std::unique_ptr<ModuleRenderer> song = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(song) << error;
    timeline.rebuild(*show, song.get());
    strip.prepare(timeline, kWidth);
}

// The capture's frame n, as the recorder draws it.
Pixels capturedFrame(int64_t n) {
    Pixels frame;
    OwnedShow show(buildShow());
    FrameClock clock(kReplayFps);
    OfflineMusicPlayer music;
    HeadlessDisplay capture;
    capture.pace(&clock, &music);
    int64_t shown = -1;
    capture.onFrame([&](int64_t k, const Bitmap& surface, const std::vector<int16_t>&) {
        if (k == n) frame = rows(surface, kBand, kPicture);
        shown = k;
    });
    capture.pressKeyWhen([&] { return shown >= n; });
    show->useClock(&clock);
    DemoRunner runner(&capture, &music);
    runner.consoleInput = -1;
    runner.run(show.get(), kTimeScriptPath, kMusicPath);
    return frame;
}

TEST(TimelineViewer, TheStripSitsInTheLowerBarAndAClickSeeks) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    ASSERT_EQ(0, ::chdir(VT_DATA_TREE));
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::testing::internal::CaptureStdout();  // the show's trace lines

    Timeline timeline;
    TimelineStrip strip;
    showTimeline(timeline, strip);
    const double firstEvent = timeline.nextEvent(0.0);
    const int clickX = timeline.columnOf(20.0);  // in the title
    const double clickTime = timeline.timeAt(clickX);

    // 1-3 strip shown, T; 4-5 hidden, T; 6-7 shown, Space; then each step shows one frame.
    Pixels shownBar, hiddenBar, againBar, eventStrip, clickStrip, clickPicture, below;
    int step = 0;
    ScriptedDisplay display;
    display.script = [&](int64_t shown, ScriptedDisplay& d) {
        Bitmap& screen = *d.frameBitmap();
        ptc::Console& console = d.console();
        if (shown == 3) {
            shownBar = rows(screen, kStatusTop, kBand);
            console.postKey({'T'});
        } else if (shown == 5) {
            hiddenBar = rows(screen, kStatusTop, kBand);
            console.postKey({'T'});
        } else if (shown == 7) {
            againBar = rows(screen, kStatusTop, kBand);
            console.postKey({ptc::vk::Space});
        } else if (shown > 7) {
            switch (step++) {
                case 0:  // paused
                    console.postKey({ptc::vk::Right, true});
                    break;
                case 1:  // at the first event
                    eventStrip = rows(screen, kStripTop, TimelineStrip::kRows);
                    // In the window's pixels: the display is shown twice its size.
                    // In the window's pixels: the display is shown twice its size.
                    console.postClick(2 * clickX + 1, 2 * (kStripTop + TimelineStrip::kSpanTop + 3));
                    break;
                case 2:  // at the click's time
                    clickStrip = rows(screen, kStripTop, TimelineStrip::kRows);
                    clickPicture = rows(screen, kBand, kPicture);
                    below = rows(screen, kStripTop + TimelineStrip::kRows, 384 - kStripTop - TimelineStrip::kRows);
                    if (const char* shot = std::getenv("VT_TIMELINE_SHOT"))
                        writePng(shot, screen.pixels, screen.width, screen.height, nullptr);
                    console.postKey({ptc::vk::Escape});
                    break;
                default: console.postKey({ptc::vk::Escape}); break;
            }
        }
    };
    {
        const char* argv[] = {"vellatrox", "--timeline", "--status", "--mute", "--window", "--scale", "2"};
        ViewerOptions options = parseViewerOptions(int(std::size(argv)), const_cast<char**>(argv));
        ASSERT_TRUE(options.controls && options.timeline);
        Viewer viewer(options, display);
        // A step that shows no frame (a click that did not seek while paused) would leave the
        // viewer waiting: after a while it is told to quit, and the steps tell what was missed.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; }))
                display.console().postKey({ptc::vk::Escape});
        });
        viewer.run();
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_one();
        watchdog.join();
    }
    display.close();
    const Pixels expected = capturedFrame(int64_t(clickTime * kReplayFps + 1e-6));
    ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(step, 3) << "the viewer did not get through its steps";
    // Status line and strip side by side in the bar; T takes the strip away and back.
    const size_t statusRows = size_t(16) * kWidth;
    EXPECT_GT(lit(Pixels(shownBar.begin(), shownBar.begin() + statusRows)), 50u) << "no status line";
    const Pixels stripOf[] = {Pixels(shownBar.begin() + statusRows, shownBar.end()),
                              Pixels(hiddenBar.begin() + statusRows, hiddenBar.end()),
                              Pixels(againBar.begin() + statusRows, againBar.end())};
    EXPECT_GT(lit(stripOf[0]), size_t(kWidth) * 8) << "no strip under the status line";
    EXPECT_EQ(lit(stripOf[1]), 0u) << "T left the strip";
    EXPECT_GT(lit(stripOf[2]), size_t(kWidth) * 8) << "T again brought no strip";
    EXPECT_EQ(lit(below), 0u) << "the strip reaches past its rows";

    // Shift+Right: the cursor stands at the first event (a column is about half a second).
    ASSERT_GT(firstEvent, 0.0);
    EXPECT_NEAR(cursorColumn(eventStrip), timeline.columnOf(firstEvent), 1);
    // The click: the cursor at the column clicked, the picture the capture's frame there.
    EXPECT_NEAR(cursorColumn(clickStrip), clickX, 1);
    ASSERT_EQ(expected.size(), clickPicture.size());
    size_t differ = 0;
    for (size_t i = 0; i < expected.size(); ++i) differ += expected[i] != clickPicture[i];
    EXPECT_EQ(differ, 0u) << "the picture after the click is not the capture's frame at " << clickTime << " s";
}

}  // namespace
