#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataDamage.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A file is remembered once however often it is reported; the same report is printed once, a
// different one about the same file is printed too; clearing starts a new load.
TEST(DataDamage, EachFileIsNamedOnceAndEachReportPrintedOnce) {
    clearDataDamage();
    EXPECT_FALSE(dataDamaged());
    CaptureStderr();
    reportDamagedData("part1/a.pcx", "PCX file ends inside its header");
    reportDamagedData("part2/b.lwo", "chunk %s at offset %d runs past the end of the file", "POLS", 26);
    reportDamagedData("part1/a.pcx", "PCX file ends inside its header");  // a second surface loads it
    reportDamagedData("part1/a.pcx", "the PCX header says 8 x 8, read as 4 x 4");
    EXPECT_EQ(GetCapturedStderr(),
              "part1/a.pcx: PCX file ends inside its header\n"
              "part2/b.lwo: chunk POLS at offset 26 runs past the end of the file\n"
              "part1/a.pcx: the PCX header says 8 x 8, read as 4 x 4\n");
    EXPECT_TRUE(dataDamaged());
    EXPECT_EQ(damagedDataFiles(), (std::vector<std::string>{"part1/a.pcx", "part2/b.lwo"}));
    EXPECT_EQ(describeDamagedData(), "2 files (part1/a.pcx, part2/b.lwo)");

    clearDataDamage();
    EXPECT_FALSE(dataDamaged());
    CaptureStderr();
    reportDamagedData("part1/a.pcx", "PCX file ends inside its header");
    EXPECT_EQ(GetCapturedStderr(), "part1/a.pcx: PCX file ends inside its header\n");
    EXPECT_EQ(describeDamagedData(), "part1/a.pcx");
}

TEST(DataDamage, ACaptureCollectsTheReportsInsteadOfPrintingThem) {
    clearDataDamage();
    CaptureStderr();
    {
        DataDamageCapture capture;
        reportDamagedData("gurka.tsc", "the time script is empty");
        EXPECT_EQ(capture.reports, std::vector<std::string>{"gurka.tsc: the time script is empty"});
    }
    reportDamagedData("x.snc", "the sync script is empty");  // printed again once it is gone
    EXPECT_EQ(GetCapturedStderr(), "x.snc: the sync script is empty\n");
    EXPECT_EQ(damagedDataFiles(), (std::vector<std::string>{"gurka.tsc", "x.snc"}));
}
