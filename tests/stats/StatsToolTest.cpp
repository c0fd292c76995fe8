// vellatrox-stats run as its users run it, on the generated tree: the figures alone on
// standard output, the show's trace lines in --log's file or on standard error with --verbose,
// and a standard output that cannot take the figures is a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct StatsRun {
    int status;
    std::string out, err, log;
};

std::string slurp(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        std::fclose(f);
    }
    return text;
}

// Scratch files carry the process id: two checkouts' test runs share the temporary folder.
std::string scratch(const char* suffix) {
    return std::string(::testing::TempDir()) + "vt-stats-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

// Two frames a second keep the whole show to a second or so.
StatsRun stats(const std::string& options, const std::string& outFile = "") {
    const std::string base = scratch("");
    const std::string out = outFile.empty() ? base + ".out" : outFile;
    std::remove((base + ".log").c_str());
    const std::string command = std::string(VT_STATS_TOOL) + " --data " + VT_DATA_TREE + " --fps 2 " + options +
                                " >" + out + " 2>" + base + ".err </dev/null";
    const int status = std::system(command.c_str());
    StatsRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, outFile.empty() ? slurp(out) : "", slurp(base + ".err"),
          slurp(base + ".log")};
    if (outFile.empty()) std::remove(out.c_str());  // never the device given
    std::remove((base + ".err").c_str());
    std::remove((base + ".log").c_str());
    return r;
}

TEST(StatsTool, FiguresOnStandardOutputTraceLinesInTheLogOrOnStandardError) {
    const std::string log = scratch(".log");
    StatsRun logged = stats("--log " + log);
    ASSERT_EQ(logged.status, 0) << logged.err;
    EXPECT_EQ(logged.out.rfind("2 fps, outside the intro fade", 0), 0u) << logged.out;
    EXPECT_NE(logged.out.find("\nending "), std::string::npos) << logged.out;
    EXPECT_EQ(logged.err, "");
    EXPECT_NE(logged.log, "");
    EXPECT_EQ(logged.log.find("fps, outside"), std::string::npos);

    StatsRun quiet = stats("");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, logged.out);
    EXPECT_EQ(quiet.err, "");

    StatsRun verbose = stats("--verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, logged.out);
    EXPECT_EQ(verbose.err, logged.log);

    StatsRun full = stats("", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "vellatrox-stats: standard output: cannot write to it: No space left on device\n");

    StatsRun both = stats("--verbose --log " + log);
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("give --log or --verbose, not both"), std::string::npos) << both.err;
}

}  // namespace
