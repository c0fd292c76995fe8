// Whole shows run through DemoRunner on a frame-stepped clock, a display that keeps its frames
// and a soundtrack that reports a scripted position.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "FakeParts.h"
#include "core/DataDamage.h"
#include "core/FatalError.h"
#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FadeToBlack.h"
#include "runtime/FrameClock.h"
#include "core/PixelOps.h"
#include "platform/HeadlessDisplay.h"
#include "core/StopRequest.h"
#include "runtime/ScriptedClock.h"
#include "support/ScriptedMusicPlayer.h"

namespace {

const std::string kShowScript = std::string(VT_FIXTURES) + "/runtime/show.tsc";
constexpr uint32_t kBand = 0xDEADBEEF;  // what the headless display starts with
constexpr uint32_t kColours[4] = {0x40FF8020, 0x11223344, 0x80604020, 0x0A0B0C0D};

// An 8 x 4 frame (shown letterboxed in 8 x 6, starting at row 1) at 4 frames per second.
// Time script: P0 0-2 s, P1 2-6 s, P2 6-8 s, P3 8-9 s. P0 -> P1 fades to black over 1 s,
// P1 -> P2 cross-fades over 2 s (4.0 to 6.0), P2 -> P3 cuts. The music stays in order 3 and
// moves one row per second.
struct ShowRun : ::testing::Test {
    CallLog log;
    HeadlessDisplay display;
    ScriptedMusicPlayer music{&log};
    FrameClock clock{4.0};
    Demo demo{8, 4, 32, 0};
    PaintPart p0{"P0", kColours[0], &log}, p1{"P1", kColours[1], &log}, p2{"P2", kColours[2], &log},
        p3{"P3", kColours[3], &log};
    FadeToBlack fade;
    CrossFade crossFade;
    DemoRunner runner{&display, &music};
    std::string console;

    ShowRun() {
        for (PaintPart* p : {&p0, &p1, &p2, &p3}) demo.addPart(p);
        fade.duration = 1.0f;
        crossFade.duration = 2.0f;
        demo.addTransition(&fade);
        demo.addTransition(&crossFade);
        demo.useClock(&clock);
        display.logCalls([this](const std::string& call) { log.add(call); });
        display.fillOnOpen(kBand);
        display.keepFrames(HeadlessDisplay::Keep::All);
        display.pace(&clock);
        music.positionsFrom([this] { return ScriptedMusicPlayer::Position{3, int(clock.seconds())}; });
        runner.consoleInput = -1;  // not a terminal: the last key is not waited for

        p1.actionAt(3, 3, 0);  // fires on P1's first frame
        p1.actionAt(3, 4, 1);  // 4.0 s lies in the cross-fade: never fires
        p2.actionAt(3, 6, 2);
        p2.actionAt(3, 7, 1);
        p3.actionAt(3, 8, 0);  // 8.0 s is P3's first frame: it sees row 8
        p3.actionAt(3, 9, 2);
    }

    void run() {
        testing::internal::CaptureStdout();
        runner.run(&demo, kShowScript.c_str(), "music/test.xm");
        console = testing::internal::GetCapturedStdout();
    }

    // Frame k of the show as the display kept it: its four rows inside the letterbox.
    ::testing::AssertionResult frameIs(size_t k, uint32_t value) {
        const auto& surface = display.frames().at(k);
        for (size_t i = 0; i < surface.size(); ++i) {
            bool band = i < 8 || i >= 40;
            uint32_t expected = band ? kBand : value;
            if (surface[i] != expected)
                return ::testing::AssertionFailure() << "frame " << k << " word " << i << " is " << std::hex
                                                     << surface[i] << ", expected " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    static std::vector<float> times(const PaintPart& p, size_t from, size_t to) {
        std::vector<float> t;
        for (size_t i = from; i < to && i < p.renders.size(); ++i) t.push_back(p.renders[i].t);
        return t;
    }
};

// A part that finds one of its files damaged while it loads, as a picture loader reports it.
class DamagedPart : public PaintPart {
public:
    DamagedPart(std::string name, CallLog* log, const char* file) : PaintPart(std::move(name), 0, log), file_(file) {}
    void init(Bitmap* frame) override {
        PaintPart::init(frame);
        reportDamagedData(file_, "PCX file ends before the picture is complete");
    }

private:
    const char* file_;
};

// A show that met a damaged file does not play: the music and the timetable are judged
// before the display opens, the parts' files after every part has loaded (so each damaged file
// is named), and the display is closed again before the failure goes up to program entry.
TEST_F(ShowRun, DamagedDataEndsTheShowAtTheEndOfItsLoadStep) {
    const std::string shortScript = std::string(VT_FIXTURES) + "/runtime/one-part.tsc";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(
        try { runner.run(&demo, shortScript.c_str(), "music/test.xm"); } catch (const FatalError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the show's data is missing or damaged: " + shortScript + "; the show does not play");
            throw;
        },
        FatalError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), shortScript + ": it times 1 of the show's 4 parts\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"load music/test.xm"}));

    // Two parts with damaged pictures: both are named, and the show ends before it plays.
    log.calls.clear();
    Demo damaged{8, 4, 32, 0};
    DamagedPart a("A", &log, "a.pcx"), b("B", &log, "b.pcx");
    PaintPart c("C", 0, &log), d("D", 0, &log);
    for (PaintPart* p : std::initializer_list<PaintPart*>{&a, &b, &c, &d}) damaged.addPart(p);
    damaged.useClock(&clock);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(runner.run(&damaged, kShowScript.c_str(), "music/test.xm"), FatalError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "a.pcx: PCX file ends before the picture is complete\n"
              "b.pcx: PCX file ends before the picture is complete\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(damagedDataFiles(), (std::vector<std::string>{"a.pcx", "b.pcx"}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"load music/test.xm", "open 8x6 fullscreen 32", "init A",
                                                   "init B", "init C", "init D", "close"}));
    EXPECT_EQ(display.framesShown(), 0);

    // The next show on the same runner starts with nothing reported.
    log.calls.clear();
    display.pressKeyAfterFrames(1);
    run();
    EXPECT_FALSE(dataDamaged());
    EXPECT_GT(display.framesShown(), 0);
}

TEST_F(ShowRun, PlaysIntroPartsTransitionsAndEventsToTheNaturalEnd) {
    // 13 intro frames (0 to 3.0 s), P1 alone 3, cross-fade 8, P2 alone 8, P3 alone 5; the key
    // waited for at the end is there once the last frame is shown.
    display.pressKeyAfterFrames(37);
    run();

    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"load music/test.xm", "open 8x6 fullscreen 32", "init P0", "init P1",
                                        "init P2", "init P3", "play", "stop", "release", "key", "close"}));
    EXPECT_EQ(display.framesShown(), 37);
    EXPECT_EQ(console.size() - console.rfind("demo was exited. \n"), 18u);

    // P0 ends at 2.0, inside the intro: the intro draws it faded in, then it is skipped, and
    // its fade to black is never drawn.
    ASSERT_EQ(p0.renders.size(), 13u);
    EXPECT_EQ(p0.renders.back().t, 3.0f);
    EXPECT_TRUE(frameIs(0, 0));
    EXPECT_TRUE(frameIs(6, pixelops::crossFadeReference(kColours[0], 0, 127)));
    EXPECT_TRUE(frameIs(12, pixelops::crossFadeReference(kColours[0], 0, 254)));

    // P1 alone until the cross-fade starts at 4.0, then drawn by it until 6.0, P2's first frame.
    EXPECT_EQ(times(p1, 0, 3), (std::vector<float>{3.25f, 3.5f, 3.75f}));
    EXPECT_EQ(p1.renders[0].target->pixels, display.frameBitmap()->pixels + 8);
    EXPECT_EQ(times(p1, 3, 11), (std::vector<float>{4.0f, 4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f}));
    EXPECT_EQ(p1.renders.size(), 11u);
    EXPECT_TRUE(frameIs(13, kColours[1]));
    EXPECT_TRUE(frameIs(20, pixelops::crossFadeReference(kColours[2], kColours[1], 127)));

    // P2: once at its cross-fade's end time before the show, 8 cross-fade frames, then alone
    // from its start time 6.0; the cut to P3 comes on the frame at 8.0, P3's start.
    EXPECT_EQ(p2.renders[0].t, 6.0f);
    EXPECT_EQ(times(p2, 9, 17), (std::vector<float>{6.0f, 6.25f, 6.5f, 6.75f, 7.0f, 7.25f, 7.5f, 7.75f}));
    EXPECT_EQ(times(p3, 0, 5), (std::vector<float>{8.0f, 8.25f, 8.5f, 8.75f, 9.0f}));
    EXPECT_TRUE(frameIs(24, kColours[2]));
    EXPECT_TRUE(frameIs(31, kColours[2]));
    EXPECT_TRUE(frameIs(32, kColours[3]));

    // Events: looked up before the frame, once per change of position, never in a transition;
    // a part's first frame sees the position at its start time.
    using R = PaintPart::Received;
    EXPECT_EQ(p1.received, (std::vector<R>{{0, 0}}));
    EXPECT_EQ(p2.received, (std::vector<R>{{2, 9}, {1, 13}}));
    EXPECT_EQ(p3.received, (std::vector<R>{{0, 0}, {2, 4}}));
    EXPECT_EQ(music.positionQueries(), 3 + 8 + 5);
}

TEST_F(ShowRun, AKeyEndsTheRunAtOnceWithoutTheClosingLine) {
    display.pressKeyAfterFrames(15);  // two frames into P1
    run();
    EXPECT_EQ(display.framesShown(), 15);
    EXPECT_EQ(log.calls.back(), "key");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "stop"), 0);
    EXPECT_TRUE(display.isOpen());
    EXPECT_EQ(console.find("demo was exited."), std::string::npos);
}

TEST_F(ShowRun, AKeyDuringTheIntroTakesEffectOnTheFirstFrameAfterIt) {
    display.pressKeyAfterFrames(2);
    run();
    EXPECT_EQ(display.framesShown(), 13);
    EXPECT_TRUE(p1.renders.empty());
}

TEST_F(ShowRun, TheNaturalEndWaitsForAKeyOnTheDisplay) {
    // No key is ever pressed: the run keeps polling after the last frame until the headless
    // display's safety valve presses one, and only then closes and prints its line.
    run();
    EXPECT_EQ(display.framesShown(), 37);
    EXPECT_EQ(std::vector<std::string>(log.calls.end() - 4, log.calls.end()),
              (std::vector<std::string>{"stop", "release", "key (poll limit)", "close"}));
}

TEST_F(ShowRun, ATransitionAfterTheLastPartIsNeverDrawn) {
    // The third transition joins P2 and P3; a fourth would lead from P3, the last part, to
    // nothing: it is neither initialised nor drawn, and P3 draws alone to its end.
    RecordingTransition extra, beyond;
    extra.duration = beyond.duration = 1.0f;
    demo.addTransition(&extra);
    demo.addTransition(&beyond);
    display.pressKeyAfterFrames(37);
    run();
    EXPECT_EQ(extra.inits, 1);
    EXPECT_EQ(beyond.inits, 0);
    EXPECT_TRUE(beyond.renders.empty());
    EXPECT_EQ(times(p3, 0, 5), (std::vector<float>{8.0f, 8.25f, 8.5f, 8.75f, 9.0f}));
}

// A replay to 7.0 s (P2 alone) shows nothing; it draws only the frames P2 is in (the
// cross-fade into it, then P2 alone), while the timeline and the events of the frames it does
// not draw move on all the same: P1 still receives the action of its first frame.
TEST_F(ShowRun, ReplayDrawsOnlyThePartsOnScreenAtItsEndAndDeliversEveryEvent) {
    testing::internal::CaptureStdout();
    runner.prepare(&demo, kShowScript.c_str(), "music/test.xm");
    runner.startClock();
    int followed = 0;
    int64_t frames = runner.replay(
        clock, music, [&](double) { ++followed; }, 7.0);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(frames, 29);  // 0.0 s to 7.0 s at 4 frames a second
    EXPECT_EQ(followed, 29);
    EXPECT_EQ(clock.frame(), 29);
    EXPECT_TRUE(display.frames().empty()) << "a replay shows nothing";
    EXPECT_EQ(runner.part(), 2);
    EXPECT_EQ(runner.time(), 7.0f);

    EXPECT_TRUE(p0.renders.empty()) << "the intro draws P0, which is not on screen at 7.0 s";
    // The cross-fade draws up to 5.75 s: the frame at 6.0 s, P1's end, is P2's first.
    EXPECT_EQ(times(p1, 0, 99), (std::vector<float>{4.0f, 4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f}));
    // P2: once when the cross-fade is set up, eight frames in it, five alone.
    EXPECT_EQ(p2.renders.size(), 14u);
    EXPECT_EQ(p2.renders.back().t, 7.0f);
    EXPECT_EQ(p1.received, (std::vector<PaintPart::Received>{{0, 0}}));
    EXPECT_EQ(p2.received, (std::vector<PaintPart::Received>{{2, 9}, {1, 13}}));
    EXPECT_TRUE(p3.renders.empty());
    EXPECT_EQ(runner.frame()->pixels[0], kColours[2]) << "the frame at 7.0 s is P2's";

    // The show goes on from there as if it had been played: the next frame is P2's at 7.25 s.
    ASSERT_TRUE(runner.frameDue());
    runner.drawFrame();
    EXPECT_EQ(p2.renders.back().t, 7.25f);
}

TEST(ShowRunEvents, APositionThatStaysFiresOnceAndAnEmptyPositionFiresNothing) {
    // One part, on screen alone from 3.25 to 4.0 s (four frames after the intro).
    HeadlessDisplay display;
    ScriptedMusicPlayer music;
    FrameClock clock{4.0};
    Demo demo{8, 4, 32, 0};
    PaintPart part("P", 0);
    part.actionAt(3, 16, 1);  // (3, 17) has no action
    demo.addPart(&part);
    demo.useClock(&clock);
    display.pace(&clock);
    display.pressKeyAfterFrames(13 + 4);
    music.positionsPerFrame({{3, 16}, {3, 16}, {3, 17}, {3, 16}});
    DemoRunner runner{&display, &music};
    runner.consoleInput = -1;

    testing::internal::CaptureStdout();
    runner.run(&demo, (std::string(VT_FIXTURES) + "/runtime/two-entries.tsc").c_str(), "m.xm");
    testing::internal::GetCapturedStdout();

    ASSERT_EQ(part.end, 4.0f);
    using R = PaintPart::Received;
    EXPECT_EQ(part.received, (std::vector<R>{{1, 13}, {1, 16}}));  // render indexes after the intro
    EXPECT_EQ(runner.lastOrder, 3);
    EXPECT_EQ(runner.lastRow, 16);
}

TEST(ShowRunClock, LoopTestsUseThePreviousReadAndEachRenderReadsItsOwn) {
    // Every read of this clock returns the next scripted time, so the reads are told apart:
    // start, then per frame one read for the loop and one inside the render call.
    ScriptedClock clock{
        0.0,       // the clock starts
        0.0, 0.5,  // intro: loop, render
        2.9, 3.0,  // 2.9 < 3.0: the intro goes on
        3.1, 3.2,  // 3.1: the intro is over
        3.4, 3.6,  // the part alone: tested at 3.4, drawn for 3.6, past its end
        3.7, 3.8,  // 3.4 < 3.5 allowed one more frame; 3.7 ends the part
    };
    HeadlessDisplay display;
    ScriptedMusicPlayer music;
    Demo demo{8, 4, 32, 0};
    PaintPart part("P", 0);  // ends at 3.5 s
    demo.addPart(&part);
    demo.useClock(&clock);
    display.pressKeyAfterFrames(5);
    DemoRunner runner{&display, &music};
    runner.consoleInput = -1;

    testing::internal::CaptureStdout();
    runner.run(&demo, (std::string(VT_FIXTURES) + "/runtime/one-part.tsc").c_str(), "m.xm");
    testing::internal::GetCapturedStdout();

    std::vector<float> drawn;
    for (const auto& r : part.renders) drawn.push_back(r.t);
    EXPECT_EQ(drawn, (std::vector<float>{0.5f, 3.0f, 3.2f, 3.6f, 3.8f}));
    EXPECT_EQ(clock.reads(), 11u);
}

TEST(ShowRunEmpty, AShowWithNoPartsSkipsTheIntroAndEndsNaturally) {
    CallLog log;
    HeadlessDisplay display;
    display.logCalls([&log](const std::string& call) { log.add(call); });
    ScriptedMusicPlayer music{&log};
    FrameClock clock{4.0};
    Demo demo{8, 4, 32, 0};
    demo.useClock(&clock);
    display.pressKeyAfterFrames(0);

    testing::internal::CaptureStdout();
    {
        DemoRunner runner{&display, &music};
        runner.consoleInput = -1;
        runner.run(&demo, kShowScript.c_str(), "music/test.xm");
    }  // the runner's letterbox view goes: a view prints nothing after the last line
    std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(log.calls, (std::vector<std::string>{"load music/test.xm", "open 8x6 fullscreen 32", "play",
                                                   "stop", "release", "key", "close"}));
    EXPECT_EQ(display.framesShown(), 0);
    const std::string last = "demo was exited. \n";
    ASSERT_GE(console.size(), last.size());
    EXPECT_EQ(console.substr(console.size() - last.size()), last) << console;
}

// Frames flatter than 4:3 are letterboxed in a 4:3 display; others draw into the display's
// bitmap itself.
struct DisplayCase {
    int width, height;
    int openHeight;
    long frameOffset;  // words from the display's first pixel; -1: the display bitmap itself
};

class ShowDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ShowDisplay, OpensTheDisplayAndPlacesTheFrame) {
    const DisplayCase& c = GetParam();
    CallLog log;
    HeadlessDisplay display;
    display.logCalls([&log](const std::string& call) { log.add(call); });
    ScriptedMusicPlayer music;
    FrameClock clock{1.0};
    Demo demo{c.width, c.height, 32, 1};
    PaintPart part("P", 0);
    demo.addPart(&part);
    demo.useClock(&clock);
    display.pace(&clock);
    display.pressKeyAfterFrames(0);
    DemoRunner runner{&display, &music};
    runner.consoleInput = -1;

    testing::internal::CaptureStdout();
    runner.run(&demo, (std::string(VT_FIXTURES) + "/runtime/one-part.tsc").c_str(), "m.xm");
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(log.calls.at(0),
              "open " + std::to_string(c.width) + "x" + std::to_string(c.openHeight) + " windowed 32");
    Bitmap* surface = display.frameBitmap();
    if (c.frameOffset < 0) {
        EXPECT_EQ(part.initFrame, surface);
    } else {
        EXPECT_EQ(part.initFrame->pixels, surface->pixels + c.frameOffset);
        EXPECT_EQ(part.initFrame->width, c.width);
        EXPECT_EQ(part.initFrame->height, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Show, ShowDisplay,
                         ::testing::Values(DisplayCase{512, 256, 384, 64 * 512}, DisplayCase{8, 4, 6, 8},
                                           DisplayCase{400, 300, 300, -1},  // exactly 0.75
                                           DisplayCase{320, 400, 400, -1}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

// SIGINT and SIGTERM only note a stop; the runner acts on it at its next frame or load step:
// the music and the display are let go as at a natural end, and StopRequested carries the
// signal to program entry for the exit status.
TEST(ShowRunStop, AStopRequestEndsTheRunAtTheNextFrameOrLoadStep) {
    struct Case {
        const char* what;
        double at;  // show time of the frame whose music poll asks for the stop; < 0: before
        int signal;
        int framesShown;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"before loading", -1.0, SIGINT, 0, {"stop", "release", "close"}},
        {"during a part",
         3.5,
         SIGTERM,
         15,
         {"load music/test.xm", "open 8x6 fullscreen 32", "init P0", "init P1", "init P2", "init P3", "play",
          "stop", "release", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Show : ShowRun {
            void TestBody() override {}
        } show;
        show.display.pressKeyAfterFrames(37);
        show.music.positionsFrom([&show, &c] {
            if (c.at >= 0 && show.clock.seconds() >= c.at) requestStop(c.signal);
            return ScriptedMusicPlayer::Position{3, int(show.clock.seconds())};
        });
        if (c.at < 0) requestStop(c.signal);
        int status = 0;
        try {
            show.run();
        } catch (const StopRequested& stop) {
            status = stop.exitStatus();
            testing::internal::GetCapturedStdout();
        }
        requestStop(0);
        EXPECT_EQ(status, 128 + c.signal);
        EXPECT_EQ(show.display.framesShown(), c.framesShown);
        EXPECT_EQ(show.log.calls, c.calls);
        EXPECT_FALSE(show.display.isOpen());
    }
}
