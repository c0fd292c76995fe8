/*
 * Checks how a Demo takes in its parts and transitions, times them from a script, initialises them
 * and picks its clock. The parts and transitions are fakes that record what the Demo does to them,
 * so the tests read the results from the fakes' fields and from one call log. Nothing is rendered
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeParts.h"
#include "runtime/Clock.h"
#include "core/DataDamage.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"
#include "runtime/IntroFade.h"

namespace {

const std::string kFixtures = std::string(VT_FIXTURES) + "/runtime/";

// Built anew for each test. Fakes that are given the log write to the same list, which shows the
// order of calls across parts and transitions. The fakes are locals of the test body and die
// before the demo, which therefore must not own them.
struct DemoTest : ::testing::Test {
    CallLog log;
    Demo demo{8, 4, 32, 0};
    Bitmap frame{8, 4};
};

TEST_F(DemoTest, HoldsAtMostSixteenPartsAndFifteenTransitions) {
    std::vector<std::unique_ptr<PaintPart>> parts;
    std::vector<std::unique_ptr<RecordingTransition>> transitions;
    // Seventeen of each is one part and two transitions too many. The last slots must still hold
    // the 16th part and the 15th transition, so the surplus is dropped and replaces nothing.
    for (int i = 0; i < 17; ++i) {
        parts.push_back(std::make_unique<PaintPart>("P" + std::to_string(i), 0));
        transitions.push_back(std::make_unique<RecordingTransition>());
        demo.addPart(parts.back().get());
        demo.addTransition(transitions.back().get());
    }
    EXPECT_EQ(demo.partCount, 16);
    EXPECT_EQ(demo.transitionCount, 15);
    EXPECT_EQ(demo.parts[15], parts[15].get());
    EXPECT_EQ(demo.transitions[14], transitions[14].get());
}

TEST_F(DemoTest, TimeScriptTimesGoToThePartsInShowOrder) {
    PaintPart p0("P0", 0), p1("P1", 0), p2("P2", 0);
    // Values the script does not contain, so a write to the third part would show.
    p2.start = 99.0f;
    p2.end = 99.5f;
    for (PaintPart* p : {&p0, &p1, &p2}) demo.addPart(p);
    // The damage record outlives a single Demo, so it is emptied before the load that should set
    // it.
    clearDataDamage();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    demo.loadTimeScript((kFixtures + "two-entries.tsc").c_str());
    testing::internal::GetCapturedStdout();
    // A script that cannot time every part is damaged: the show will not play it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kFixtures + "two-entries.tsc: it times 2 of the show's 3 parts\n");
    EXPECT_TRUE(dataDamaged());
    EXPECT_EQ(p0.start, 1.5f);
    EXPECT_EQ(p0.end, 4.0f);
    EXPECT_EQ(p1.start, 4.0f);
    EXPECT_EQ(p1.end, 7.25f);
    // No entry for the third part: its times stay as they were.
    EXPECT_EQ(p2.start, 99.0f);
    EXPECT_EQ(p2.end, 99.5f);
}

TEST_F(DemoTest, InitAllPreparesPartsThenIntroThenTransitionsEndingWithTheirPart) {
    PaintPart p0("P0", 0, &log), p1("P1", 0, &log), p2("P2", 0, &log);
    RecordingTransition t0(&log), t1(&log), beyond(&log);
    p0.end = 10.0f;
    p1.end = 14.0f;
    t0.duration = 3.0f;
    t1.duration = 4.0f;
    for (PaintPart* p : {&p0, &p1, &p2}) demo.addPart(p);
    for (RecordingTransition* t : {&t0, &t1, &beyond}) demo.addTransition(t);

    testing::internal::CaptureStdout();
    demo.initAll(&frame);
    testing::internal::GetCapturedStdout();

    // The intro is the demo's own and has no log, so it leaves no entry here.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init P0", "init P1", "init P2", "init transition",
                                                   "init transition"}));
    EXPECT_EQ(p0.initFrame, &frame);
    EXPECT_EQ(demo.intro->start, 0.0f);
    EXPECT_EQ(demo.intro->end, 3.0f);
    // A transition starts its duration before its outgoing part ends: 10 - 3 = 7 here, and 14 - 4
    // = 10 for the next.
    EXPECT_EQ(t0.start, 7.0f);
    EXPECT_EQ(t0.end, 10.0f);
    EXPECT_EQ(t0.from, &p0);
    EXPECT_EQ(t0.to, &p1);
    EXPECT_EQ(t1.start, 10.0f);
    EXPECT_EQ(t1.to, &p2);
    // A third transition has no part to go to: it is never drawn, so never initialised.
    EXPECT_EQ(beyond.inits, 0);
}

TEST_F(DemoTest, WithoutAGivenClockTheShowRunsOnALiveTimer) {
    demo.createTimer();
    ASSERT_NE(demo.clock, nullptr);
    EXPECT_LT(demo.clock->seconds(), 1.0);

    FrameClock clock(25.0);
    // A second Demo, since the first already has its timer. createTimer must leave a clock set
    // beforehand in place.
    Demo stepped(8, 4, 32, 0);
    stepped.useClock(&clock);
    stepped.createTimer();
    EXPECT_EQ(stepped.clock, &clock);
}

}  // namespace
