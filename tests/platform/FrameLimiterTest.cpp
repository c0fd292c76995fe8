#include <gtest/gtest.h>

#include <cstdint>

#include "platform/FrameLimiter.h"

namespace {

// A clock the test moves by hand; the limiter's sleeps move it too.
int64_t fakeNow = 0;
int64_t slept = 0;
int64_t now() { return fakeNow; }
void sleep(int64_t ns) {
    slept += ns;
    fakeNow += ns;
}

constexpr int64_t kMs = 1000000;

// Presents `frames` frames that each take `work` to draw; returns the time they took.
int64_t present(FrameLimiter& limiter, int frames, int64_t work) {
    int64_t start = fakeNow;
    for (int i = 0; i < frames; ++i) {
        fakeNow += work;
        limiter.wait();
    }
    return fakeNow - start;
}

TEST(FrameLimiter, WithoutVsyncNeverPresentsFasterThanTheRefresh) {
    const struct {
        double hz;
        int64_t period;
    } rates[] = {{60.0, 16666666}, {0.0, 16666666}, {144.0, 6944444}};  // 0: unknown, 60
    for (const auto& r : rates) {
        fakeNow = 0;
        FrameLimiter limiter(r.hz, false, now, sleep);
        EXPECT_EQ(limiter.period(), r.period);
        EXPECT_TRUE(limiter.limiting());
        limiter.wait();  // the first present waits for nothing
        // Frames drawn in 1 ms: presented one period apart, the rest asleep.
        slept = 0;
        EXPECT_EQ(present(limiter, 100, 1 * kMs), 100 * r.period);
        EXPECT_EQ(slept, 100 * (r.period - 1 * kMs));
    }
    // Frames slower than the refresh are never held back.
    fakeNow = 0;
    FrameLimiter slow(60.0, false, now, sleep);
    slow.wait();
    slept = 0;
    EXPECT_EQ(present(slow, 10, 20 * kMs), 200 * kMs);
    EXPECT_EQ(slept, 0);
}

TEST(FrameLimiter, TrustsAVsyncThatHoldsAndTakesOverFromOneThatDoesNot) {
    // Presents that come at the refresh (vsync holds them): no sleeping, ever.
    fakeNow = 0;
    slept = 0;
    FrameLimiter holding(60.0, true, now, sleep);
    present(holding, 200, 16666666);
    EXPECT_FALSE(holding.limiting());
    EXPECT_EQ(slept, 0);

    // Presents at 63 Hz: within what a named 60 Hz refresh allows, but not when 60 Hz was only
    // assumed (the refresh unknown).
    const struct {
        double hz;
        bool limited;
    } sixtyThree[] = {{60.0, false}, {0.0, true}};
    for (const auto& c : sixtyThree) {
        fakeNow = 0;
        FrameLimiter l(c.hz, true, now, sleep);
        present(l, 130, 1000000000 / 63);
        EXPECT_EQ(l.limiting(), c.limited) << c.hz;
    }

    // A display that claims vsync but presents at 500 Hz: after its first second, limited.
    fakeNow = 0;
    FrameLimiter lying(60.0, true, now, sleep);
    present(lying, 501, 2 * kMs);
    EXPECT_TRUE(lying.limiting());
    slept = 0;
    EXPECT_EQ(present(lying, 60, 2 * kMs), 60 * 16666666);
}

}  // namespace
