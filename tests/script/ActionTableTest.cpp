/*
 * Checks how an ActionTable turns sync script text into action numbers, each stored under an order
 * and a row. Names are registered first, because parsing resolves every event's name against them;
 * lookup then reads the stored cell, with -1 for no action. Two outputs are compared word for
 * word: the trace on stdout and the damage reports on stderr. Reports also feed a record shared
 * between tables, so the report test clears it before it relies on it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vector>

#include "core/DataDamage.h"
#include "script/ActionTable.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A table with the two names a part would register, built with its trace out of the way.
struct Table {
    ActionTable table;
    // Registration prints a trace too, so a Table has to be built before a capture starts or its
    // lines would end up in the compared text.
    Table() {
        table.setActionName(0, "CAMERA1");
        table.setActionName(1, "FLASHWHITE");
    }
};

// Only the parse runs inside the capture, so the returned text holds nothing from construction or
// registration.
std::string parseTraced(ActionTable& table, const std::string& text) {
    CaptureStdout();
    table.parse(text.data(), text.size());
    return GetCapturedStdout();
}

}  // namespace

TEST(ActionTable, StartsEmptyAndTracesItsConstruction) {
    CaptureStdout();
    ActionTable table;
    EXPECT_EQ(GetCapturedStdout(), " actiontable constructor gets called \n");
    for (int order = 0; order < ActionTable::kOrders; ++order)
        for (int row = 0; row < ActionTable::kRows; ++row) ASSERT_EQ(table.lookup(order, row), -1);
}

TEST(ActionTable, NamesAreMatchedWithoutCaseAndOutOfRangeIndicesIgnored) {
    ActionTable table;
    CaptureStdout();
    // Both calls still print their two trace lines; that the index was refused shows only later,
    // when BEYOND is not found.
    table.setActionName(32, "BEYOND");
    table.setActionName(-1, "BEFORE");
    EXPECT_EQ(GetCapturedStdout(),
              "trying to set action name \nset action name \n"
              "trying to set action name \nset action name \n");
    table.setActionName(3, "flash");
    table.setActionName(5, "FLASH");
    CaptureStdout();
    EXPECT_EQ(table.findAction("Flash"), 3) << "the lowest matching index wins";
    EXPECT_EQ(GetCapturedStdout(), "trying to match stringFlashnow\n");
    EXPECT_EQ(table.findAction("BEYOND"), -1);
    // A prefix is no match: the whole name has to agree.
    EXPECT_EQ(table.findAction("flas"), -1);
}

TEST(ActionTable, PositionsOutsideTheTableAreIgnored) {
    ActionTable table;
    // Each pair is one step outside a single bound, and the lookup has to refuse it as well as the
    // store.
    for (auto [order, row] : {std::pair{-1, 0}, {64, 0}, {0, 256}, {0, -1}}) {
        table.setAction(order, row, 2);
        EXPECT_EQ(table.lookup(order, row), -1) << order << ", " << row;
    }
    table.setAction(63, 255, 200);
    // 200 comes back as 200 - 256 = -56. By the same rule 255 would read as -1, the value of an
    // empty cell.
    EXPECT_EQ(table.lookup(63, 255), int8_t(200)) << "actions are stored as signed bytes";
    table.setAction(0, 0, 31);
    EXPECT_EQ(table.lookup(0, 0), 31);
}

TEST(ActionTable, EventLineStoresTheNamedActionWithItsTrace) {
    Table t;
    const std::string trace = parseTraced(t.table, "zmv syncscript\r\n4 32 flashwhite\r\n");
    EXPECT_EQ(trace,
              "header was ok! \n"
              "about to print string from file \n"
              "4 32 flashwhite\n"
              "trying to match stringflashwhitenow\n"
              "action is 1 \n");
    EXPECT_EQ(t.table.lookup(4, 32), 1);
}

TEST(ActionTable, LinesThatAreNotEventsAreTracedAndSkipped) {
    Table t;
    // CAMERA1 is registered as 0, so the -1 traced for order 70 comes from the position, not the
    // name. A line without a name is echoed but never reaches the name match.
    const std::string trace = parseTraced(t.table,
                                          "ZMV SYNCSCRIPT\n70 0 CAMERA1\n4 32\n\n  2  3  camera1 extra\n");
    EXPECT_EQ(trace,
              "header was ok! \n"
              "about to print string from file \n70 0 CAMERA1\n"
              "trying to match stringCAMERA1now\naction is -1 \n"
              "about to print string from file \n4 32\n"
              "about to print string from file \n\n"
              "about to print string from file \n  2  3  camera1 extra\n"
              "trying to match stringcamera1now\naction is 0 \n");
    EXPECT_EQ(t.table.lookup(2, 3), 0) << "extra spaces and words after the name change nothing";
    EXPECT_EQ(t.table.lookup(4, 32), -1);
}

TEST(ActionTable, LaterLinesWinAndAnUnknownNameClears) {
    Table t;
    // NOSUCH resolves to -1 and that is stored over the 0 from the line before, so a misspelt name
    // erases an earlier event at its position.
    parseTraced(t.table, "ZMV SYNCSCRIPT\n1 0 CAMERA1\n1 0 FLASHWHITE\n2 0 CAMERA1\n2 0 NOSUCH\n");
    EXPECT_EQ(t.table.lookup(1, 0), 1);
    EXPECT_EQ(t.table.lookup(2, 0), -1);
}

TEST(ActionTable, WrongMagicOrMissingFileKeepsTheTableAndTracesNothing) {
    Table t;
    // Presetting 0 makes both mistakes visible: a cleared table would give -1, an accepted script
    // 1.
    t.table.setAction(5, 5, 0);
    EXPECT_EQ(parseTraced(t.table, "ZMV SYNCSCRIPT \n5 5 FLASHWHITE\n"), "");
    EXPECT_EQ(parseTraced(t.table, ""), "");
    CaptureStdout();
    t.table.load("/nonexistent/part2/part2.snc");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(t.table.lookup(5, 5), 0);
}

// What the part would lose by its file is reported, naming the file and the line; the table is
// filled exactly as without the report. A script the show's generator writes reports nothing.
TEST(ActionTable, WhatThePartWouldLoseIsReportedNamingTheFileAndLine) {
    const struct {
        const char* text;
        const char* report;  // "" for none
    } cases[] = {
        {"ZMV SYNCSCRIPT\n5 32 CAMERA1\n\n6 0 flashwhite\n", ""},
        {"", "p.snc: the sync script is empty"},
        {"ZMV SYNCSCRIPT \n5 32 CAMERA1\n", "p.snc: not a sync script: the first line is not \"ZMV SYNCSCRIPT\""},
        {"ZMV SYNCSCRIPT\n5 32 CAMERA1\n7 16 \n", "p.snc: line 3: \"7 16 \" is not an event (order, row and action name)"},
        {"ZMV SYNCSCRIPT\n5 32 CAMERA1\n7 16 FLASH\n", "p.snc: line 3: the part has no action named \"FLASH\""},
        {"ZMV SYNCSCRIPT\n5x 32 CAMERA1\n", "p.snc: line 2: \"5x 32 CAMERA1\": the order and the row must be whole numbers"},
        {"ZMV SYNCSCRIPT\n70 0 CAMERA1\n", "p.snc: line 2: order 70, row 0 lies outside the table (orders 0-63, rows 0-255)"},
    };
    for (const auto& c : cases) {
        Table t;
        // Without this, a report from an earlier case or test would still make dataDamaged() true
        // for a case that expects none.
        clearDataDamage();
        const std::string text = c.text;
        CaptureStdout();
        testing::internal::CaptureStderr();
        t.table.parse(text.data(), text.size(), "p.snc");
        GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), *c.report ? std::string(c.report) + "\n" : "") << c.text;
        EXPECT_EQ(dataDamaged(), *c.report != 0) << c.text;
    }
    // The last case left p.snc on record, and the list compared below must hold the missing file
    // alone.
    clearDataDamage();
    Table t;
    CaptureStdout();
    testing::internal::CaptureStderr();
    t.table.load("/nonexistent/part2/part2.snc");
    GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "/nonexistent/part2/part2.snc: cannot read the sync script: cannot open it: No such file or directory\n");
    EXPECT_EQ(damagedDataFiles(), std::vector<std::string>{"/nonexistent/part2/part2.snc"});
}

TEST(ActionTable, LoadReadsAFileThroughTheDataPath) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/vt-sync-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/Sync.snc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("ZMV SYNCSCRIPT\n0 16 CAMERA1", f);  // no final line feed
    std::fclose(f);
    Table t;
    CaptureStdout();
    // The backslash and the upper-case name both differ from the file on disk; finding action 0
    // shows that load resolved them, since an unread file would leave -1.
    t.table.load((std::string(dir) + "\\SYNC.SNC").c_str());
    GetCapturedStdout();
    EXPECT_EQ(t.table.lookup(0, 16), 0);
    // The file goes first because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(dir);
}
