#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/DataDamage.h"
#include "script/TimeScript.h"

namespace {

using Entries = std::vector<std::pair<float, float>>;

Entries read(const std::string& text) {
    // A new script for each call, so no entries carry over from one text to the next.
    TimeScript script;
    script.parse(text.data(), text.size());
    Entries out;
    for (int i = 0; i < script.entryCount(); ++i) out.emplace_back(script.startTime(i), script.endTime(i));
    return out;
}

std::string entryLines(int n) {
    std::string lines;
    // Entry i runs from i to i + 1.5, so entry 0 is the lines "0" and "1.5". Start and end differ
    // in every entry, and a reader out of step by one line would give wrong pairs.
    for (int i = 0; i < n; ++i) lines += std::to_string(i) + "\n" + std::to_string(i + 1) + ".5\n";
    return lines;
}

}  // namespace

TEST(TimeScript, ReadsOneEntryPerPairOfLines) {
    const Entries expected{{0.0f, 20.5f}, {20.5f, 41.0f}, {41.0f, 60.0f}};
    EXPECT_EQ(read("ZMV TIMESCRIPT\n3\n0\n20.5\n20.5\n41\n41\n60\n"), expected);
    EXPECT_EQ(read("zmv timescript\r\n3\r\n0\r\n20.5\r\n20.5\r\n41\r\n41\r\n60"), expected)
        << "lower-case magic, CR LF line ends, no final line feed";
    EXPECT_EQ(read("ZMV TIMESCRIPT\n3\n0\n20.5\n20.5\n41\n41\n60\n99\n99\n"), expected)
        << "lines after the last entry are not read";
}

TEST(TimeScript, RejectsAnythingButTheWholeMagic) {
    for (const char* magic : {"ZMV TIMESCRIPT ", " ZMV TIMESCRIPT", "ZMV SYNCSCRIPT", ""}) {
        // A valid count and entry follow the magic, so only the magic can be the reason for an
        // empty result. A space before or after it is enough to reject the text.
        EXPECT_TRUE(read(std::string(magic) + "\n1\n0\n10\n").empty()) << '"' << magic << '"';
    }
    EXPECT_TRUE(read("").empty());
}

TEST(TimeScript, CountLineIsClampedToTheListAndToTheFile) {
    const struct {
        std::string count;
        int entriesInFile;
        int expected;
    } cases[] = {
        {"7 parts", 7, 7},                // anything after the digits is ignored
        {"0", 3, 0},       {"-2", 3, 0},  // a negative count reads nothing
        {"none", 3, 0},                   // no digits reads as 0
        {"40", 40, 32},                   // the list holds 32 entries
        {"5", 2, 2},                      // the file ends after two complete entries
    };
    for (const auto& c : cases) {
        const Entries entries = read("ZMV TIMESCRIPT\n" + c.count + "\n" + entryLines(c.entriesInFile));
        // The size is asserted because the loop below indexes up to the expected count.
        ASSERT_EQ(int(entries.size()), c.expected) << "count line \"" << c.count << '"';
        for (int i = 0; i < c.expected; ++i) {
            EXPECT_EQ(entries[i], std::make_pair(float(i), i + 1.5f));
        }
    }
    // A start line without its end line is not an entry.
    EXPECT_EQ(read("ZMV TIMESCRIPT\n2\n1\n2\n3\n"), (Entries{{1.0f, 2.0f}}));
}

TEST(TimeScript, LoadReadsThroughTheDataPathAndAMissingFileGivesNothing) {
    char dir[] = "/tmp/vt-timescript-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    // The name on disk has capitals that the name passed to load() lacks.
    const std::string path = std::string(dir) + "/Gurka.TSC";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("ZMV TIMESCRIPT\n1\n2.5\n7.25\n", f);
    std::fclose(f);

    TimeScript script;
    script.load((std::string(dir) + "/gurka.tsc").c_str());  // letter case of names is not kept
    ASSERT_EQ(script.entryCount(), 1);
    EXPECT_EQ(script.startTime(0), 2.5f);
    EXPECT_EQ(script.endTime(0), 7.25f);

    // The script still holds an entry from the first load, so this also shows that a failed load
    // clears the old entries instead of keeping them.
    script.load((std::string(dir) + "/missing.tsc").c_str());
    EXPECT_EQ(script.entryCount(), 0);

    std::remove(path.c_str());
    rmdir(dir);
}

// Every way a time script can fail to time the show is reported once, naming the file, and
// marks the script damaged: the show does not play it. (The entries read are those above.)
TEST(TimeScript, WhatKeepsTheFileFromTimingTheShowIsReported) {
    const struct {
        std::string text;
        int entries;
        const char* report;  // "" for none
    } cases[] = {
        {"ZMV TIMESCRIPT\n2\n0\n10\n10\n20\n", 2, ""},
        {"", 0, "the time script is empty"},
        {"ZMV TIMESCRIPT\n", 0, "the time script ends after its first line, before the number of entries"},
        {"ZMV TIMESCRIPT\n0\n", 0, "the count line \"0\" gives no entries"},
        {"ZMV TIMESCRIPT\n-1\n0\n10\n", 0, "the count line \"-1\" gives no entries"},
        {"\x7f\x45LF\x02\x01garbage", 0, "not a time script: the first line is not \"ZMV TIMESCRIPT\""},
        {"ZMV TIMESCRIPT\n7\n" + entryLines(3), 3, "the file ends after 3 of its 7 entries"},
        {"ZMV TIMESCRIPT\n7\n" + entryLines(3) + "3\n", 3, "the file ends after 3 of its 7 entries"},
        {"ZMV TIMESCRIPT\n33\n" + entryLines(33), 32,
         "it declares 33 entries, more than the 32 a time script holds; the first 32 are read"},
    };
    for (const auto& c : cases) {
        clearDataDamage();
        TimeScript script;
        testing::internal::CaptureStderr();
        script.parse(c.text.data(), c.text.size(), "gurka.tsc");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), *c.report ? "gurka.tsc: " + std::string(c.report) + "\n" : "")
            << c.text;
        EXPECT_EQ(script.entryCount(), c.entries) << c.text;
        EXPECT_EQ(script.damaged(), *c.report != 0) << c.text;
        EXPECT_EQ(dataDamaged(), *c.report != 0) << c.text;
    }
}

// Times the show cannot reach (beyond ten hours, negative, or too large for a float) would
// make a capture count frames for ever: each reads as 0, with one line naming the file.
TEST(TimeScript, TimesOutsideTheShowReadAsZeroWithAMessage) {
    const struct {
        const char* line;
        float expected;
        bool told;
    } cases[] = {
        {"36000", 36000.0f, false}, {"0", 0.0f, false},   {"-0", 0.0f, false},
        {"36000.01", 0.0f, true},   {"1e38", 0.0f, true}, {"1e999", 0.0f, true},  // infinity once converted
        {"-1e999", 0.0f, true},     {"-0.5", 0.0f, true},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("ZMV TIMESCRIPT\n1\n1\n") + c.line + "\n";
        TimeScript script;
        testing::internal::CaptureStderr();
        script.parse(text.data(), text.size(), "gurka.tsc");
        const std::string message = testing::internal::GetCapturedStderr();
        ASSERT_EQ(script.entryCount(), 1) << c.line;
        EXPECT_EQ(script.startTime(0), 1.0f) << c.line;
        EXPECT_EQ(script.endTime(0), c.expected) << c.line;
        EXPECT_EQ(message, c.told ? "gurka.tsc: entry 0: end time \"" + std::string(c.line) +
                                        "\" is outside 0 to 36000 s; read as 0\n"
                                  : "")
            << c.line;
        EXPECT_EQ(script.damaged(), c.told) << c.line;
    }
}

TEST(TimeScript, AFileThatIsThereButCannotBeReadIsNamed) {
    char dir[] = "/tmp/vt-timescript-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string fifo = std::string(dir) + "/gurka.tsc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TimeScript script;
    testing::internal::CaptureStderr();
    script.load(fifo.c_str());  // would block for ever if it were opened as a file
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              fifo + ": cannot read the time script: it is a FIFO, not a data file\n");
    EXPECT_EQ(script.entryCount(), 0);
    ::unlink(fifo.c_str());
    ::rmdir(dir);
}
