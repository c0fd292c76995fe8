// The timeline's model: spans from a schedule, events at the times their parts fire them, the
// names that have room, and the time under a column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Timeline.h"
#include "script/ActionTable.h"

namespace {

// A song of 16 orders of 64 rows, a row an eighth of a second: order o row r at 8 o + r / 8 s.
double songTime(int order, int row) { return order < 16 && row < 64 ? order * 8.0 + row / 8.0 : -1.0; }
constexpr double kSongEnd = 128.0;

struct Event {
    int order, row;
    const char* name;
};

// A table with the actions A, BB and CCC at the positions given.
struct Table {
    explicit Table(std::vector<Event> events) {
        ::testing::internal::CaptureStdout();  // the table's trace lines
        table.setActionName(0, "A");
        table.setActionName(1, "BB");
        table.setActionName(2, "CCC");
        for (const Event& e : events) table.setAction(e.order, e.row, table.findAction(e.name));
        ::testing::internal::GetCapturedStdout();
    }
    ActionTable table;
};

Timeline::PartInput part(const char* name, double screen, double end, double aloneEnd, const ActionTable* t) {
    Timeline::PartInput p;
    p.name = name;
    p.screen = screen;
    p.end = end;
    p.aloneEnd = aloneEnd;
    p.actions = t;
    return p;
}

std::string describe(const Timeline& tl) {
    std::string s;
    for (const Timeline::Span& span : tl.spans()) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %.2f-%.2f ", span.transition ? "~" : span.label.c_str(), span.start,
                      span.end);
        s += line;
    }
    return s;
}

TEST(Timeline, SpansFollowTheScheduleAndEmptyOnesAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<Timeline::PartInput> parts;
        std::string spans;
        double end;
    };
    const std::vector<Case> cases = {
        {"a fade between two parts, then a cut",
         {part("one", 0, 20, 17, nullptr), part("two", 20, 30, 30, nullptr), part("three", 30, 40, 40, nullptr)},
         "~ 0.00-3.00 one 3.00-17.00 ~ 17.00-20.00 two 20.00-30.00 three 30.00-40.00 ",
         40.0},
        // A part whose end lies before the one it follows never takes the screen.
        {"a part of no length",
         {part("one", 0, 20, 20, nullptr), part("gone", 20, 15, 15, nullptr), part("three", 20, 30, 30, nullptr)},
         "~ 0.00-3.00 one 3.00-20.00 three 20.00-30.00 ",
         30.0},
        // A transition longer than its part leaves the part nothing alone.
        {"a transition over the whole part",
         {part("one", 0, 10, 10, nullptr), part("two", 10, 12, 8, nullptr), part("three", 12, 20, 20, nullptr)},
         "~ 0.00-3.00 one 3.00-10.00 ~ 10.00-12.00 three 12.00-20.00 ",
         20.0},
        {"a first part shorter than the intro", {part("one", 0, 2, 2, nullptr)}, "~ 0.00-3.00 ", 3.0},
        {"no parts", {}, "", 0.0},
    };
    for (const Case& c : cases) {
        Timeline tl;
        tl.build(c.parts, 3.0, songTime, kSongEnd);
        EXPECT_EQ(describe(tl), c.spans) << c.what;
        EXPECT_DOUBLE_EQ(tl.end(), c.end) << c.what;
    }
}

TEST(Timeline, AnEventStandsWhereItsPartFiresIt) {
    // Part one draws alone 3-15 s (a fade to 20), part two 20-30; the song ends at 128 s.
    Table one({{0, 8, "A"}, {0, 16, "BB"}, {1, 0, "CCC"}, {2, 0, "A"}, {2, 16, "BB"}});
    Table two({{2, 0, "CCC"}, {3, 32, "A"}, {20, 0, "A"}, {1, 80, "BB"}, {15, 0, "BB"}});
    Timeline tl;
    tl.build({part("one", 0, 20, 15, &one.table), part("two", 20, 30, 30, &two.table)}, 3.0, songTime, kSongEnd);
    struct Expect {
        int part;
        double time;
        const char* name;
        bool fires;
    };
    const std::vector<Expect> expected = {
        {0, 1.0, "A", false},     // under the intro's fade
        {0, 2.0, "BB", false},
        {0, 8.0, "CCC", true},
        {0, 16.0, "A", false},    // in the fade out of the part
        {1, 16.0, "CCC", false},  // before the part takes the screen
        {0, 18.0, "BB", false},
        {1, 28.0, "A", true},
        {1, 120.0, "BB", false},  // after the part (and the show) has ended
        // Order 20 and row 80 are not in the song: no tick.
    };
    ASSERT_EQ(tl.ticks().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Timeline::Tick& t = tl.ticks()[i];
        EXPECT_EQ(t.part, expected[i].part) << i;
        EXPECT_DOUBLE_EQ(t.time, expected[i].time) << i;
        EXPECT_EQ(t.name, expected[i].name) << i;
        EXPECT_EQ(t.fires, expected[i].fires) << i;
    }
    // Stepping between events goes only to those that fire.
    EXPECT_DOUBLE_EQ(tl.nextEvent(0.0), 8.0);
    EXPECT_DOUBLE_EQ(tl.nextEvent(8.0), 28.0);
    EXPECT_LT(tl.nextEvent(28.0), 0.0);
    EXPECT_DOUBLE_EQ(tl.previousEvent(28.0), 8.0);
    EXPECT_LT(tl.previousEvent(8.0), 0.0);
}

TEST(Timeline, ASongShorterOrLongerThanTheShow) {
    Table events({{1, 0, "A"}, {4, 0, "BB"}});  // 8 s and 32 s
    for (double songEnd : {20.0, 128.0}) {
        Timeline tl;
        tl.build({part("one", 0, 40, 40, &events.table)}, 3.0, songTime, songEnd);
        ASSERT_EQ(tl.ticks().size(), 2u);
        EXPECT_TRUE(tl.ticks()[0].fires);
        // Past the end of the music the position stays on its last row.
        EXPECT_EQ(tl.ticks()[1].fires, songEnd > 32.0) << "song of " << songEnd << " s";
        EXPECT_DOUBLE_EQ(tl.end(), 40.0);  // the strip is the show's, whatever the music's length
        EXPECT_DOUBLE_EQ(tl.musicEnd(), songEnd);
    }
}

TEST(Timeline, NamesThatWouldMeetAreLeftOut) {
    // 100 s across 101 columns from column 10: a column a second, letters 6 wide.
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<bool> labelled;
    };
    const std::vector<Case> cases = {
        {"far apart", {{1, 0, "CCC"}, {5, 0, "CCC"}}, {true, true}},
        // CCC after the tick at 8 s spans columns 20-37; the next name may start at 44.
        {"too close",
         {{1, 0, "CCC"}, {3, 0, "A"}, {4, 32, "A"}, {5, 0, "A"}, {6, 0, "A"}},
         {true, false, true, false, true}},
        // A name that would run past the strip's end is left out; the tick stays.
        {"at the end", {{11, 0, "A"}, {12, 0, "CCC"}}, {true, false}},
    };
    for (const Case& c : cases) {
        Table events(c.events);
        Timeline tl;
        tl.build({part("one", 0, 100, 100, &events.table)}, 0.0, songTime, kSongEnd);
        tl.layout(10, 101, 6);
        ASSERT_EQ(tl.ticks().size(), c.labelled.size()) << c.what;
        for (size_t i = 0; i < c.labelled.size(); ++i) {
            EXPECT_EQ(tl.ticks()[i].labelled, c.labelled[i]) << c.what << ", tick " << i;
            EXPECT_EQ(tl.ticks()[i].x, 10 + int(tl.ticks()[i].time)) << c.what << ", tick " << i;
        }
    }
}

TEST(Timeline, ColumnsAndTimesMeet) {
    Table events({{14, 0, "A"}});  // 112 s: past the show's end
    Timeline tl;
    tl.build({part("one", 0, 100, 100, &events.table)}, 3.0, songTime, kSongEnd);
    tl.layout(10, 201, 6);
    EXPECT_EQ(tl.ticks()[0].x, -1);
    for (double t : {0.0, 0.5, 37.0, 99.5, 100.0}) {
        EXPECT_EQ(tl.columnOf(t), 10 + int(std::lround(t * 2))) << t;
        EXPECT_DOUBLE_EQ(tl.timeAt(tl.columnOf(t)), std::round(t * 2) / 2) << t;
    }
    // Outside the strip: its ends.
    EXPECT_EQ(tl.columnOf(-5.0), 10);
    EXPECT_EQ(tl.columnOf(500.0), 210);
    EXPECT_DOUBLE_EQ(tl.timeAt(0), 0.0);
    EXPECT_DOUBLE_EQ(tl.timeAt(999), 100.0);
}

}  // namespace
