#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TinyXm.h"
#include "core/DataDamage.h"
#include "platform/ModuleRenderer.h"
#include "platform/MusicFailure.h"

namespace {

std::unique_ptr<ModuleRenderer> load(const std::vector<uint8_t>& bytes) {
    std::string error;
    auto renderer = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(renderer) << error;
    return renderer;
}

}  // namespace

// What a module holds, as the renderer reads it back: the layout, the cells, and which channel
// sounds. Asking outside the module gives zeros, never a read past libopenmpt's tables.
TEST(ModuleRenderer, TellsTheLayoutTheCellsAndEachChannelsLevel) {
    TinyXm song;  // 2 orders of 8 rows, a note on channel 0 row 0 of each pattern
    auto m = load(song.bytes());
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->loadLog().empty()) << m->loadLog();
    EXPECT_EQ(m->formatType(), "xm");
    EXPECT_EQ(m->channels(), 2);
    EXPECT_EQ(m->orders(), 2);
    EXPECT_EQ(m->patterns(), 2);
    EXPECT_EQ(m->orderPattern(1), 1);
    EXPECT_EQ(m->patternRows(0), 8);
    EXPECT_EQ(m->instruments(), 1);
    EXPECT_EQ(m->instrumentNames(), std::vector<std::string>{"square"});
    EXPECT_NEAR(m->durationSeconds(), 16 * song.speed * 2.5 / song.tempo, 1e-6);

    const ModuleRenderer::Cell c = m->cell(1, 0, 0);
    EXPECT_EQ(c.note, 50 + 12);  // XM note 50 (C#4) is libopenmpt's 62
    EXPECT_EQ(c.instrument, 1);
    EXPECT_EQ(c.text.substr(0, 6), "C#5 01");  // in libopenmpt's octaves too
    EXPECT_EQ(m->cell(0, 1, 0).note, 0);

    for (ModuleRenderer::Cell outside :
         {m->cell(2, 0, 0), m->cell(0, 8, 0), m->cell(0, 0, 2), m->cell(-1, 0, 0)}) {
        EXPECT_EQ(outside.note, 0);
        EXPECT_TRUE(outside.text.empty());
    }
    EXPECT_EQ(m->orderPattern(2), -1);
    EXPECT_EQ(m->patternRows(5), 0);

    std::vector<int16_t> audio(2 * 1024);
    ASSERT_EQ(m->render(audio.data(), 1024), 1024u);
    EXPECT_GT(m->channelVu(0), 0.1f);
    EXPECT_EQ(m->channelVu(1), 0.0f);
    EXPECT_EQ(m->channelVu(7), 0.0f);
}

// Each line of a load log is reported as damaged data, one line on standard error named by
// the file; an empty log reports nothing.
TEST(ModuleRenderer, LoadWarningsAreReportedLineByLineWithTheFileName) {
    struct Case {
        const char* log;
        const char* printed;
    };
    const Case cases[] = {
        {"", ""},
        {"Truncated sample\n", "a.xm: libopenmpt: Truncated sample\n"},
        {"one\n\ntwo", "a.xm: libopenmpt: one\na.xm: libopenmpt: two\n"},
    };
    for (const Case& c : cases) {
        clearDataDamage();
        ::testing::internal::CaptureStderr();
        reportLoadWarnings("a.xm", c.log);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.log;
        EXPECT_EQ(dataDamaged(), *c.printed != 0) << c.log;
    }
}
