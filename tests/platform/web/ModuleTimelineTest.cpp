// The module timeline against libopenmpt: after any number of rendered frames it must report
// the position the player reports, through speed and tempo changes, pattern delays, breaks
// and jumps, up to the song's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TinyXm.h"
#include "assets/music/XmWriter.h"
#include "platform/ModuleRenderer.h"
#include "platform/web/ModuleTimeline.h"

namespace {

XmModule effectsModule() {
    XmModule m;
    m.name = "timing effects";
    m.channels = 2;
    m.tempo = 6;
    m.bpm = 125;
    auto pattern = [&](int rows) {
        m.patterns.emplace_back(rows, m.channels);
        return int(m.patterns.size() - 1);
    };
    auto effect = [&](int p, int row, int channel, uint8_t type, uint8_t param) {
        XmCell& c = m.patterns[size_t(p)].at(row, channel);
        c.effect = type;
        c.param = param;
    };
    int a = pattern(8), b = pattern(16), c = pattern(8), d = pattern(12);
    m.patterns[size_t(a)].at(0, 0).note = 49;
    m.patterns[size_t(a)].at(0, 0).instrument = 1;
    effect(a, 2, 0, 0x0F, 0x03);  // speed 3
    effect(a, 5, 1, 0x0F, 0x96);  // 150 BPM
    effect(b, 3, 1, 0x0E, 0xE2);  // the row plays three times
    effect(b, 6, 0, 0x0D, 0x04);  // on to row 4 of the next order
    effect(b, 1, 0, 0x0F, 0x47);  // 71 BPM: a tick of a fractional number of frames
    effect(c, 5, 0, 0x0B, 0x04);  // order 3 is jumped over
    effect(d, 2, 1, 0x0F, 0x02);
    effect(d, 7, 0, 0x0B, 0x01);  // back to a row already played: the song ends here
    m.orders = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(b), uint8_t(d)};
    m.instruments.push_back(loopedSquare(20000));
    return m;
}

// Renders the module in chunks and checks the timeline's answer after every chunk.
void expectSameAsPlayer(const std::vector<uint8_t>& bytes, size_t chunk) {
    ModuleTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.read(bytes.data(), bytes.size(), ModuleRenderer::kRate, error)) << error;
    std::unique_ptr<ModuleRenderer> player = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(player) << error;

    std::vector<int16_t> out(2 * chunk);
    int64_t frames = 0;
    int mismatches = 0;
    for (;;) {
        size_t got = player->render(out.data(), chunk);
        frames += int64_t(got);
        ModuleTimeline::Position p = timeline.afterFrames(frames);
        if ((p.order != player->order() || p.row != player->row()) && ++mismatches <= 5)
            ADD_FAILURE() << "after " << frames << " frames: timeline (" << p.order << ", " << p.row
                          << "), player (" << player->order() << ", " << player->row() << ")";
        if (got < chunk) break;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(frames, timeline.length()) << "the song's length in frames";
}

TEST(ModuleTimeline, FollowsSpeedTempoDelaysBreaksAndJumpsLikeThePlayer) {
    std::vector<uint8_t> bytes = writeXm(effectsModule());
    // 1 frame catches every row boundary exactly; 1000 is a chunk spanning several ticks.
    expectSameAsPlayer(bytes, 1);
    expectSameAsPlayer(bytes, 1000);

    ModuleTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.read(bytes.data(), bytes.size(), 44100, error));
    EXPECT_EQ(timeline.afterFrames(0).order, 0);
    EXPECT_EQ(timeline.afterFrames(0).row, 0);
    // After the end the last row stays: order 4, row 7 (where the jump back ends the song).
    ModuleTimeline::Position end = timeline.afterFrames(timeline.length() + 100000);
    EXPECT_EQ(end.order, 4);
    EXPECT_EQ(end.row, 7);
}

TEST(ModuleTimeline, FollowsTheShowsOwnModule) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(VT_DATA_TREE "/music/demotune18.xm", "rb");
    if (!f) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    expectSameAsPlayer(bytes, 735);  // one 60 fps frame of 44100 Hz audio
}

TEST(ModuleTimeline, RefusesWhatItCannotFollow) {
    std::vector<uint8_t> good = writeXm(effectsModule());
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    std::vector<uint8_t> noChannels = good;
    noChannels[68] = noChannels[69] = 0;
    std::vector<uint8_t> hugeHeader = good;
    for (int i = 60; i < 64; ++i) hugeHeader[size_t(i)] = 0xFF;  // the patterns start 4 GiB on
    std::vector<uint8_t> hugePattern = good;
    for (int i = 336; i < 340; ++i) hugePattern[size_t(i)] = 0xFF;  // a 4 GiB pattern header
    std::vector<uint8_t> hugeRows = good;
    hugeRows[336 + 5] = 0xFF;  // the first pattern claims 65535 rows
    hugeRows[336 + 6] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not an XM", std::vector<uint8_t>(400, 'x')},
        {"header only", cut(100)},
        {"cut inside the patterns", cut(340)},
        {"cut inside a pattern's cells", cut(336 + 9 + 3)},
        {"no channels", noChannels},
        {"a pattern of 65535 rows", hugeRows},
        {"a header size of 4 GiB", hugeHeader},
        {"a pattern header of 4 GiB", hugePattern},
    };
    for (const Case& c : cases) {
        ModuleTimeline timeline;
        std::string error;
        EXPECT_FALSE(timeline.read(c.bytes.data(), c.bytes.size(), 44100, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(timeline.afterFrames(1000).order, 0) << c.what;
    }
}

}  // namespace
