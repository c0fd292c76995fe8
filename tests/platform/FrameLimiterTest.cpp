#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
constexpr int64_t k60Hz = 16666666;

// What a present does to the clock: returns at once (vblank 0), or, with vsync that holds,
// waits for the next vertical blank of that period; the first `queued` presents go into a
// queue and return at once (a driver with buffers in flight).
struct Screen {
    int64_t vblank = 0;
    int queued = 0;
};

// Presents `frames` frames that each take `work` to draw on `screen`; returns the time they
// took and records when each present was made.
std::vector<int64_t> presentedAt;
int64_t present(FrameLimiter& limiter, int frames, int64_t work, Screen screen = {}) {
    int64_t start = fakeNow;
    for (int i = 0; i < frames; ++i) {
        fakeNow += work;
        limiter.wait();
        presentedAt.push_back(fakeNow);
        if (screen.vblank > 0 && i >= screen.queued) fakeNow = (fakeNow / screen.vblank + 1) * screen.vblank;
    }
    return fakeNow - start;
}

void restart() {
    fakeNow = 0;
    slept = 0;
    presentedAt.clear();
}

// The most presents made in any one second.
int busiestSecond() {
    int most = 0;
    for (size_t i = 0; i < presentedAt.size(); ++i) {
        auto end = std::lower_bound(presentedAt.begin(), presentedAt.end(), presentedAt[i] + 1000000000);
        most = std::max(most, int(end - presentedAt.begin() - i));
    }
    return most;
}

TEST(FrameLimiter, WithoutVsyncNeverPresentsFasterThanTheRefresh) {
    const struct {
        double hz;
        int64_t period;
    } rates[] = {{60.0, k60Hz}, {0.0, k60Hz}, {144.0, 6944444}};  // 0: unknown, 60
    for (const auto& r : rates) {
        restart();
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
    restart();
    FrameLimiter slow(60.0, false, now, sleep);
    slow.wait();
    slept = 0;
    EXPECT_EQ(present(slow, 10, 20 * kMs), 200 * kMs);
    EXPECT_EQ(slept, 0);
}

TEST(FrameLimiter, TrustsAVsyncOnlyOnceItsPresentsAreSeenToWait) {
    // Displays whose presents wait, one way or another: after a few frames trusted, and from
    // then on never a sleep. Frames drawn in 1 ms, or in a whole period.
    const struct {
        const char* what;
        double hz;
        int64_t work;
        Screen screen;
    } holding[] = {
        {"vsync at 60 Hz", 60.0, 1 * kMs, {k60Hz, 0}},
        {"vsync with two buffers in flight", 60.0, 1 * kMs, {k60Hz, 2}},
        {"a 72 Hz display that names 60", 60.0, 1 * kMs, {13888888, 0}},
        {"vsync, refresh unknown", 0.0, 1 * kMs, {k60Hz, 0}},
        {"frames that take a period to draw", 60.0, k60Hz, {}},
    };
    for (const auto& c : holding) {
        restart();
        FrameLimiter limiter(c.hz, true, now, sleep);
        EXPECT_FALSE(limiter.trusted()) << c.what;
        present(limiter, 10, c.work, c.screen);
        EXPECT_TRUE(limiter.trusted()) << c.what;
        slept = 0;
        present(limiter, 200, c.work, c.screen);
        EXPECT_TRUE(limiter.trusted()) << c.what;
        EXPECT_EQ(slept, 0) << c.what;
    }

    // Presents at 63 Hz: within what a named 60 Hz refresh allows, but not when 60 Hz was only
    // assumed (the refresh unknown).
    const struct {
        double hz;
        bool limited;
    } sixtyThree[] = {{60.0, false}, {0.0, true}};
    for (const auto& c : sixtyThree) {
        restart();
        FrameLimiter l(c.hz, true, now, sleep);
        present(l, 130, 1000000000 / 63);
        EXPECT_EQ(l.limiting(), c.limited) << c.hz;
    }
}

TEST(FrameLimiter, AVsyncThatDoesNotWaitIsPacedFromTheFirstFrame) {
    // A display that claims vsync and presents at once, frames drawn in 0.5 ms: never more
    // than one and a half times the refresh, from the first present; after a few frames, the
    // refresh itself.
    restart();
    FrameLimiter lying(60.0, true, now, sleep);
    present(lying, 200, kMs / 2);
    EXPECT_TRUE(lying.limiting());
    for (size_t i = 1; i < presentedAt.size(); ++i)
        EXPECT_GE(presentedAt[i] - presentedAt[i - 1], k60Hz * 2 / 3) << "present " << i;
    EXPECT_LE(busiestSecond(), 62);
    presentedAt.clear();
    EXPECT_EQ(present(lying, 60, kMs / 2), 60 * k60Hz);

    // A slow start (frames of 40 ms, which no display needs to hold) earns no lasting trust:
    // when the frames get fast, a few of them come through at once and the limiter takes over.
    restart();
    FrameLimiter slowStart(60.0, true, now, sleep);
    present(slowStart, 20, 40 * kMs);
    present(slowStart, FrameLimiter::kPresentsToDecide, kMs / 2);
    EXPECT_TRUE(slowStart.limiting());
    presentedAt.clear();
    EXPECT_EQ(present(slowStart, 60, kMs / 2), 60 * k60Hz);
}

TEST(FrameLimiter, AStallTellsNothingAboutTheDisplay) {
    // A seek's replay or a pause keeps the program from presenting for a while; after it, the
    // limiter goes on as before, on every kind of display.
    const struct {
        const char* what;
        Screen screen;
        bool trusted;
    } displays[] = {{"vsync that holds", {k60Hz, 0}, true}, {"vsync that does not", {}, false}};
    for (const auto& d : displays) {
        restart();
        FrameLimiter limiter(60.0, true, now, sleep);
        present(limiter, 2, kMs, d.screen);
        fakeNow += 3 * 1000000000LL;  // before the limiter has made up its mind
        present(limiter, 40, kMs, d.screen);
        EXPECT_EQ(limiter.trusted(), d.trusted) << d.what;
        EXPECT_EQ(limiter.limiting(), !d.trusted) << d.what;
        for (int stalls = 0; stalls < 10; ++stalls) {  // and after it has
            fakeNow += 2 * 1000000000LL;
            present(limiter, 3, kMs, d.screen);
        }
        EXPECT_EQ(limiter.trusted(), d.trusted) << d.what;
        // Paced or not, the frames after a stall come at the refresh.
        presentedAt.clear();
        present(limiter, 60, kMs, d.screen);
        EXPECT_LE(busiestSecond(), 61) << d.what;
    }
}

}  // namespace
