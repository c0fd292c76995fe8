#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TinyXm.h"
#include "platform/HeardPosition.h"
#include "platform/ModuleRenderer.h"

namespace {

int rowIndex(HeardPosition::Position p, int rowsPerPattern) { return p.order * rowsPerPattern + p.row; }

TEST(HeardPosition, ReportsTheRowOfEachFrameFromRecordedChanges) {
    HeardPosition ring;
    ring.reset(2, 5);
    ring.rendered(256, 2, 5);  // no change: nothing recorded
    ring.rendered(512, 2, 6);  // frame 511 was the first known in row 6
    ring.rendered(768, 3, 0);

    struct Case {
        int64_t frame;
        int order, row;
    } cases[] = {{-1, 2, 5}, {0, 2, 5}, {510, 2, 5}, {511, 2, 6}, {766, 2, 6}, {767, 3, 0}, {100000, 3, 0}};
    for (const Case& c : cases) {
        HeardPosition::Position p = ring.at(c.frame);
        EXPECT_EQ(p.order, c.order) << "frame " << c.frame;
        EXPECT_EQ(p.row, c.row) << "frame " << c.frame;
    }
}

TEST(HeardPosition, AFullRingAnswersOldFramesWithTheOldestChangeKept) {
    HeardPosition ring;
    ring.reset(0, 0);
    for (int i = 1; i <= 200; ++i) ring.rendered(int64_t(i) * 100 + 1, 0, i);
    // 64 entries survive: rows 137..200, the oldest recorded at frame 13700.
    EXPECT_EQ(ring.at(0).row, 137);
    EXPECT_EQ(ring.at(13700).row, 137);
    EXPECT_EQ(ring.at(13799).row, 137);
    EXPECT_EQ(ring.at(13800).row, 138);
    EXPECT_EQ(ring.at(20000).row, 200);
}

// The ring fed the way the audio callback feeds it, on a real module: every frame's row is
// known from the tempo, and the ring must place each row change within one rendered slice.
TEST(HeardPosition, TracksARenderedModuleToWithinOneSlice) {
    TinyXm song;
    std::vector<uint8_t> bytes = song.bytes();
    std::string error;
    auto module = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(module) << error;

    const int64_t rowFrames = int64_t(song.rowFrames());
    ASSERT_EQ(double(rowFrames), song.rowFrames());
    const size_t slice = 256;
    const int64_t songFrames = rowFrames * song.rows * song.orders;

    HeardPosition ring;
    ring.reset(module->order(), module->row());
    std::vector<int16_t> buffer(2 * slice);
    int64_t rendered = 0;
    while (rendered < songFrames + 4 * int64_t(slice)) {
        module->render(buffer.data(), slice);
        rendered += int64_t(slice);
        ring.rendered(rendered, module->order(), module->row());
    }

    for (int64_t f = 0; f < rendered; f += 97) {
        int64_t last = songFrames / rowFrames - 1;
        int64_t exact = std::min(f / rowFrames, last);
        int64_t sliceEarlier = std::min(std::max<int64_t>(f - int64_t(slice) + 1, 0) / rowFrames, last);
        int got = rowIndex(ring.at(f), song.rows);
        EXPECT_TRUE(got == exact || got == sliceEarlier)
            << "frame " << f << ": row " << got << ", expected " << exact;
    }
    // Past the end the song stays on its last row rather than reading as (0, 0).
    HeardPosition::Position end = ring.at(rendered);
    EXPECT_EQ(end.order, song.orders - 1);
    EXPECT_EQ(end.row, song.rows - 1);
}

}  // namespace
