// The page's music player: the row the show sees is the one at the heard song time among the
// worklet's reports, from the start position until the first report, and never the (0, 0) the
// worklet reports while fading out past the song's end.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/web/WorkletMusicPlayer.h"

namespace {

constexpr int kRate = 48000;

TEST(WorkletMusicPlayer, ReportsTheRowBeingHeard) {
    WorkletMusicPlayer music;
    music.setSongLength(10.0);
    music.playAt(4.0, 2, 5);
    // Nothing reported yet: the start position, not (0, 0).
    music.hear(4.0);
    EXPECT_EQ(music.currentOrder(), 2);
    EXPECT_EQ(music.currentRow(), 5);

    // The worklet renders ahead of the speakers: rows 6 and 7 are rendered by 4.2 s.
    music.progress(4.1, 2, 6, kRate);
    music.progress(4.2, 2, 7, kRate);
    struct {
        double heard;
        int row;
    } cases[] = {{4.05, 5}, {4.15, 6}, {4.25, 7}};
    for (auto c : cases) {
        music.hear(c.heard);
        EXPECT_EQ(music.currentRow(), c.row) << "heard at " << c.heard;
    }

    // Past the end the worklet fades out reporting (0, 0): the last row stays.
    music.progress(9.99, 3, 63, kRate);
    music.progress(10.01, 0, 0, kRate);
    music.hear(10.5);
    EXPECT_EQ(music.currentOrder(), 3);
    EXPECT_EQ(music.currentRow(), 63);
}

TEST(WorkletMusicPlayer, IgnoresReportsWhenStoppedOrMalformed) {
    WorkletMusicPlayer music;
    music.progress(1.0, 4, 4, kRate);  // before play
    music.playAt(0.0, 0, 0);
    music.progress(0.5, 1, 1, 0);               // no rate
    music.progress(std::nan(""), 1, 1, kRate);  // no time
    music.hear(2.0);
    EXPECT_EQ(music.currentOrder(), 0);
    EXPECT_EQ(music.currentRow(), 0);
    music.stop();
    music.progress(0.6, 1, 2, kRate);
    music.hear(3.0);
    EXPECT_EQ(music.currentRow(), 0);
}

}  // namespace
