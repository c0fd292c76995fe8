#include <gtest/gtest.h>

#include <string>

#include "Progress.h"

namespace {

TEST(Progress, TimeLeftOnlyOnceAFewSecondsWereMeasured) {
    struct Case {
        int64_t frames, total;
        double seconds;
        const char* line;
    } cases[] = {
        // The first frames (start-up, an easy first part) would promise far too little time.
        {600, 15000, 0.5, "vellatrox-record: frame 600 of 15000, 1200.0 frames/s"},
        {2900, 15000, 2.9, "vellatrox-record: frame 2900 of 15000, 1000.0 frames/s"},
        {3000, 15000, Progress::kSettleSeconds,
         "vellatrox-record: frame 3000 of 15000, 1000.0 frames/s, 0:12 left"},
        {3000, 123000, 6.0, "vellatrox-record: frame 3000 of 123000, 500.0 frames/s, 4:00 left"},
        {500, -1, 10.0, "vellatrox-record: frame 500, 50.0 frames/s"},    // open-ended
        {0, 100, 5.0, "vellatrox-record: frame 0 of 100, 0.0 frames/s"},  // no rate, no estimate
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, Progress::status(c.frames, c.total, c.seconds));
}

}  // namespace
