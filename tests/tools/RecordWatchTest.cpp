// vellatrox-record --watch with the tests' small show (TestShow.h): the still is written, written
// again after an edit of the data, kept when an edit does not load, and a signal ends the tool.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestShow.h"
#include "ToolFiles.h"

using namespace toolfiles;

namespace {

bool waitFor(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        ::usleep(20 * 1000);
    }
    return condition();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The colour in the middle of the still's frame (the state rows are at its top).
uint32_t middleOf(const std::string& png) {
    Picture p = readPng(png);
    return p.width ? p.row(p.height / 2)[p.width / 2] : 0xFFFFFFFFu;
}

TEST(RecordWatch, WritesTheStillAgainAfterAnEditAndKeepsItWhenTheEditDoesNotLoad) {
    const std::string folder = makeTempFolder(), data = folder + "/data", still = folder + "/at9.png",
                      errors = folder + "/stderr.txt";
    ASSERT_EQ(0, ::mkdir(data.c_str(), 0755));
    ASSERT_TRUE(testshow::writeDataTree(data));

    std::vector<std::string> args = {VT_RECORD_TESTSHOW, "--watch", "--data", data, "--fps", "30",
                                     "--still", "9", still};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&files);
    auto watching = [&](int n) { return waitFor([&] { return count(readFile(errors), "watching ") >= n; }); };

    // At 9 s the second part draws alone.
    ASSERT_TRUE(watching(1)) << readFile(errors);
    EXPECT_EQ(middleOf(still), testshow::kColours[1]);

    // The second part ends at 8.5 s now: the third is on screen at 9 s.
    writeText(data + "/gurka.tsc", "ZMV TIMESCRIPT\n3\n0\n8\n8\n8.5\n8.5\n13\n");
    ASSERT_TRUE(watching(2)) << readFile(errors);
    EXPECT_EQ(count(readFile(errors), "stills written again"), 1) << readFile(errors);
    EXPECT_EQ(middleOf(still), testshow::kColours[2]);
    const std::string written = readFile(still);

    // A time script that does not read: named, and the still stays as it was.
    writeText(data + "/gurka.tsc", "ZMV TIMESCRIPT\nthree\n");
    ASSERT_TRUE(watching(3)) << readFile(errors);
    const std::string said = readFile(errors);
    EXPECT_NE(said.find("gurka.tsc"), std::string::npos) << said;
    EXPECT_NE(said.find("the stills are kept as they were"), std::string::npos) << said;
    EXPECT_EQ(readFile(still), written);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(143, WEXITSTATUS(status));
    removeFolder(folder);
}

TEST(RecordWatch, TakesStillsOnly) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--watch"},
                                          {"--watch", "--still", "1", "a.png", "--out", "a.y4m"},
                                          {"--watch", "--still", "1", "a.png", "--sheet", "s.png"}}) {
        ToolRun r = run(VT_RECORD_TESTSHOW, args, "/nonexistent");
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_NE(r.err.find("--watch writes stills"), std::string::npos) << r.err;
    }
}

}  // namespace
