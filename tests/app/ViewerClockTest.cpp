/*
 * Checks with real sleeps that the clock counts on from its start value, holds while paused and
 * goes on from the held value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ViewerClock.h"

namespace {

TEST(ViewerClock, StartsWhereItIsSetAndStandsStillWhilePaused) {
    ViewerClock clock;
    clock.start(100.0);
    EXPECT_GE(clock.seconds(), 100.0);
    EXPECT_LT(clock.seconds(), 100.5);

    clock.pause();
    const double held = clock.seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(clock.seconds(), held);

    // Taken before resume() and read again after the clock, so running spans all the time the
    // clock ran; 60 ms of counted pause would break the 2 ms margin.
    auto resumed = std::chrono::steady_clock::now();
    clock.resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double later = clock.seconds();
    const double running = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
    EXPECT_GE(later, held + 0.029);
    EXPECT_LE(later, held + running + 0.002) << "the pause counted as show time";
}

}  // namespace
