#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "runtime/FrameClock.h"
#include "runtime/ScriptedClock.h"
#include "runtime/Timer.h"

namespace {

// A counter the test moves by hand, behind the Timer's counter hook.
uint64_t fakeCounter = 0;
uint64_t readFakeCounter() { return fakeCounter; }

TEST(Timer, AdvancesInWholeMillisecondsFromItsStart) {
    // 2048 ticks per second (exact in binary): the start, tick 2048, is at 1000 ms.
    fakeCounter = 2048;
    Timer timer(readFakeCounter, 2048);
    struct Case {
        uint64_t counter;
        double seconds;
    };
    for (Case c : {Case{2048, 0.0}, Case{2050, 0.0},  // 1000.98 ms: not yet a whole millisecond
                   Case{2051, 0.001}, Case{2053, 0.002}, Case{2048 * 4 + 1, 3.0}}) {
        fakeCounter = c.counter;
        EXPECT_DOUBLE_EQ(timer.seconds(), c.seconds) << c.counter;
    }
}

TEST(Timer, KeepsCountingThroughTheWrapOfTheMillisecondCount) {
    // 512 ticks per second, 1.953125 ms each. The start lies 11 ms before the 32-bit
    // millisecond count wraps; 13 ticks later the count has wrapped to 14 and 25 ms passed.
    fakeCounter = 2199023250u;
    Timer timer(readFakeCounter, 512);
    fakeCounter += 13;
    EXPECT_DOUBLE_EQ(timer.seconds(), 0.025);
}

TEST(Timer, MonotonicClockStartsNearZeroAndNeverGoesBack) {
    Timer timer;
    double first = timer.seconds();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i) {
        double t = timer.seconds();
        ASSERT_GE(t, previous);
        // Whole milliseconds only.
        ASSERT_NEAR(t * 1000.0, std::round(t * 1000.0), 1e-6);
        previous = t;
    }
}

TEST(ScriptedClock, ReturnsTheScriptOneReadAtATimeThenHoldsTheLast) {
    ScriptedClock clock{0.5, 1.0, 2.5};
    EXPECT_EQ(clock.seconds(), 0.5);
    EXPECT_EQ(clock.seconds(), 1.0);
    EXPECT_EQ(clock.seconds(), 2.5);
    EXPECT_EQ(clock.seconds(), 2.5);
    EXPECT_EQ(clock.reads(), 4u);
    ScriptedClock empty(std::vector<double>{});
    EXPECT_EQ(empty.seconds(), 0.0);
}

TEST(FrameClock, StandsStillWithinAFrameAndStepsExactly) {
    FrameClock clock(30.0);
    EXPECT_EQ(clock.seconds(), 0.0);
    EXPECT_EQ(clock.seconds(), 0.0);
    for (int i = 0; i < 90; ++i) clock.step();
    EXPECT_EQ(clock.frame(), 90);
    EXPECT_EQ(clock.seconds(), 90.0 / 30.0);  // n / fps, not a sum of 1/30 steps
    EXPECT_EQ(clock.seconds(), 3.0);
    for (double bad : {0.0, -25.0, std::nan("")}) EXPECT_THROW(FrameClock{bad}, std::invalid_argument);
}

}  // namespace
