// The live program with --watch on a copy of the data tree, under SDL's dummy drivers: edits made
// while it plays are seen in the frames drawn after the reload, an edit that does not load
// leaves the show playing and is named, and without --watch nothing is watched. The frames are
// read through the program's frame log (app/FrameLog.h).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

#include "EditedFiles.h"

namespace {

using editedfiles::readText;
using editedfiles::saveAsEditorsDo;
using editedfiles::overwrite;

namespace fs = std::filesystem;

struct Frame {
    double time;
    int part, transition, order, row;
    double luma;
};

// One run of the program on its own copy of the data tree.
class LiveProgram {
public:
    LiveProgram() {
        char name[] = "/tmp/vellatrox-live-XXXXXX";
        root_ = ::mkdtemp(name);
        data_ = root_ / "data";
        fs::copy(VT_DATA_TREE, data_, fs::copy_options::recursive);
    }
    ~LiveProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const fs::path& data() const { return data_; }

    void start(std::vector<std::string> options) {
        std::vector<std::string> args = {VT_VELLATROX, "--data", data_.string(), "--mute"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "VELLATROX_FRAME_LOG=" + (root_ / "frames.log").string()};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("SDL_", 0) != 0 && std::string(*e).rfind("VELLATROX_", 0) != 0)
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, (root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        ASSERT_EQ(0, posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()));
        posix_spawn_file_actions_destroy(&files);
    }

    bool running() {
        if (pid_ <= 0) return false;
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // SIGTERM, then the exit status as the shell gives it.
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid() const { return pid_; }
    std::string errors() const { return readText((root_ / "stderr.txt").string()); }

    // The frame log's lines; frames() the frames after the n-th note starting with `word`
    // (n = 0: all frames).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(readText((root_ / "frames.log").string()));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    int notes(const std::string& word) const {
        int n = 0;
        for (const std::string& l : lines()) n += l.rfind(word + " ", 0) == 0;
        return n;
    }
    std::vector<Frame> framesAfter(const std::string& word = "", int n = 0) const {
        return framesIn(lines(), word, n);
    }
    // The same from lines read before.
    static std::vector<Frame> framesIn(const std::vector<std::string>& lines, const std::string& word = "",
                                       int n = 0) {
        std::vector<Frame> frames;
        int seen = 0;
        for (const std::string& l : lines) {
            if (!word.empty() && l.rfind(word + " ", 0) == 0) ++seen;
            if (seen < n || l.rfind("frame ", 0) != 0) continue;
            Frame f;
            if (std::sscanf(l.c_str(), "frame %lf %d %d %d %d %lf", &f.time, &f.part, &f.transition, &f.order,
                            &f.row, &f.luma) == 6)
                frames.push_back(f);
        }
        return frames;
    }

    // Polls until the condition holds or the program ends or a minute goes by.
    bool waitFor(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            if (condition()) return true;
            if (!running()) return condition();
            ::usleep(20 * 1000);
        }
        return false;
    }
    // Until a frame at or past the show time has been drawn after the n-th `word` note.
    bool waitForTime(double seconds, const std::string& word = "", int n = 0) {
        return waitFor([&] {
            std::vector<Frame> f = framesAfter(word, n);
            return !f.empty() && f.back().time >= seconds;
        });
    }

private:
    fs::path root_, data_;
    pid_t pid_ = -1;
};

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

// The brightest frame drawn at a music position from (order, row) to (order, row + rows).
double brightestAt(const std::vector<Frame>& frames, int order, int row, int rows = 4) {
    double most = -1.0;
    for (const Frame& f : frames)
        if (f.order == order && f.row >= row && f.row < row + rows) most = std::max(most, f.luma);
    return most;
}

std::string replaceLine(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A flash is the whole frame gone white and fading: far above the particle scenes' own
// brightness (about 25-60).
constexpr double kFlashLuma = 120.0;

TEST(LiveEdit, MovingAFlashInTheSyncScriptMovesItAndABrokenScriptIsNamed) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    LiveProgram program;
    const fs::path script = program.data() / "part2" / "part2.snc";
    const std::string original = readText(script.string());
    ASSERT_NE(original.find("\n14 0 FLASHWHITE"), std::string::npos);

    // In the particle scenes, seconds before the flash at order 14, row 0.
    program.start({"--watch", "--from", "97"});
    ASSERT_TRUE(program.waitForTime(97.0)) << program.errors();
    saveAsEditorsDo(script, replaceLine(original, "\n14 0 FLASHWHITE", "\n14 32 FLASHWHITE"));
    ASSERT_TRUE(program.waitFor([&] { return program.notes("reloaded") == 1; })) << program.errors();

    // On past the new place of the flash (order 14, row 32) and a little beyond.
    ASSERT_TRUE(program.waitFor([&] {
        std::vector<Frame> f = program.framesAfter("reloaded", 1);
        return !f.empty() && (f.back().order > 14 || (f.back().order == 14 && f.back().row >= 40));
    })) << program.errors();
    std::vector<Frame> after = program.framesAfter("reloaded", 1);
    ASSERT_FALSE(after.empty());
    ASSERT_TRUE(after.front().order < 14) << "the reload came after the old flash's time, at " << after.front().time
                                          << " s: too slow a machine for this test";
    EXPECT_LT(brightestAt(after, 14, 0), kFlashLuma) << "the flash is still at its old row";
    EXPECT_GT(brightestAt(after, 14, 32), kFlashLuma) << "no flash at its new row";

    // A script that does not read: the show goes on and the file is named.
    const int framesBefore = int(program.framesAfter().size());
    overwrite(script, "ZMV SYNCSCRIPT\n14 thirty-two FLASHWHITE\n");
    ASSERT_TRUE(program.waitFor([&] { return program.notes("kept") == 1; })) << program.errors();
    EXPECT_NE(program.errors().find("part2/part2.snc: line 2"), std::string::npos) << program.errors();
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("kept", 1).size() >= 10; }))
        << "the show stopped drawing after the broken script";
    EXPECT_GT(int(program.framesAfter().size()), framesBefore);
    EXPECT_EQ(program.notes("reloaded"), 1);
    EXPECT_EQ(143, program.stop());
    // Nothing in the data folder was written by the program.
    EXPECT_EQ(readText(script.string()), "ZMV SYNCSCRIPT\n14 thirty-two FLASHWHITE\n");
}


double medianLuma(std::vector<Frame> frames) {
    if (frames.empty()) return -1.0;
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.luma < b.luma; });
    return frames[frames.size() / 2].luma;
}

// A 24-bit PCX (three planes, run-length coded) of one colour.
std::string plainPcx(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::string pcx(128, '\0');
    auto put16 = [&](size_t at, int v) {
        pcx[at] = char(v & 0xFF);
        pcx[at + 1] = char(v >> 8);
    };
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    put16(8, width - 1);
    put16(10, height - 1);
    put16(12, 72);
    put16(14, 72);
    pcx[65] = 3;
    put16(66, width);
    put16(68, 1);
    for (int y = 0; y < height; ++y)
        for (uint8_t value : {r, g, b})
            for (int left = width; left > 0;) {
                const int run = std::min(left, 63);
                pcx += char(0xC0 | run);
                pcx += char(value);
                left -= run;
            }
    return pcx;
}

TEST(LiveEdit, AChangedPictureAppearsAndAMissingOneIsNamed) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    LiveProgram program;
    // The title's rotozoomed map, 256 x 256.
    const fs::path picture = program.data() / "part1" / "rotomap.pcx";
    const std::string original = readText(picture.string());

    program.start({"--watch", "--from", "8"});
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter().size() >= 20; })) << program.errors();
    const double before = medianLuma(program.framesAfter());

    // A white map: the rotozoomer fills the frame with it.
    overwrite(picture, plainPcx(256, 256, 255, 255, 255));
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("reloaded", 1).size() >= 20; }))
        << program.errors();
    const double white = medianLuma(program.framesAfter("reloaded", 1));
    EXPECT_GT(white, before + 60.0) << "the white map does not show";

    // Gone: named, and the white map plays on.
    fs::remove(picture);
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("kept", 1).size() >= 20; })) << program.errors();
    EXPECT_NE(program.errors().find("part1/rotomap.pcx"), std::string::npos) << program.errors();
    EXPECT_GT(medianLuma(program.framesAfter("kept", 1)), before + 60.0);

    // Back as it was: the next edit loads, and the picture is the old one again.
    saveAsEditorsDo(picture, original);
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("reloaded", 2).size() >= 20; }))
        << program.errors();
    EXPECT_LT(medianLuma(program.framesAfter("reloaded", 2)), before + 20.0);
    EXPECT_EQ(143, program.stop());
}

TEST(LiveEdit, APartEndedEarlierInTheTimeScriptEndsThereAndABrokenScriptIsNamed) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    LiveProgram program;
    const fs::path script = program.data() / "gurka.tsc";
    const std::string original = readText(script.string());
    // The particle scenes (show position 2) end at 130.56 s, where the greetings start.
    ASSERT_NE(original.find("\n130.56\n130.56\n"), std::string::npos) << original;

    program.start({"--watch", "--from", "100"});
    ASSERT_TRUE(program.waitForTime(100.0)) << program.errors();
    saveAsEditorsDo(script, replaceLine(original, "\n130.56\n130.56\n", "\n112.00\n112.00\n"));
    ASSERT_TRUE(program.waitFor([&] { return program.notes("reloaded") == 1; })) << program.errors();
    ASSERT_TRUE(program.waitForTime(112.5, "reloaded", 1)) << program.errors();

    std::vector<Frame> after = program.framesAfter("reloaded", 1);
    ASSERT_LT(after.front().time, 111.9) << "the reload came too late for this test";
    for (const Frame& f : after) {
        // Its fade to black (5 s) now leads to 112 s, and the greetings draw from there.
        if (f.time > 107.1 && f.time < 111.9) {
            EXPECT_TRUE(f.part == 2 && f.transition == 1) << f.time;
        }
        if (f.time > 112.1) {
            EXPECT_EQ(f.part, 3) << f.time;
        }
    }

    overwrite(script, "ZMV TIMESCRIPT\nseven\n");
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("kept", 1).size() >= 10; })) << program.errors();
    EXPECT_NE(program.errors().find("gurka.tsc"), std::string::npos) << program.errors();
    for (const Frame& f : program.framesAfter("kept", 1)) EXPECT_EQ(f.part, 3) << "the show as it was goes on";
    EXPECT_EQ(143, program.stop());
}

TEST(LiveEdit, AChangedModulePlaysOnFromTheSamePositionAndACutOneIsNamed) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    LiveProgram program;
    const fs::path module = program.data() / "music" / "demotune18.xm";
    const std::string song = readText(module.string());

    program.start({"--watch", "--from", "60"});
    ASSERT_TRUE(program.waitForTime(60.5)) << program.errors();
    saveAsEditorsDo(module, song);
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("reloaded", 1).size() >= 10; }))
        << program.errors();
    // The song goes on where the show is, not from its start: the first frames after the
    // reload are at the time and the music position of the last frames before it.
    const std::vector<std::string> log = program.lines();
    const std::vector<Frame> all = LiveProgram::framesIn(log), after = LiveProgram::framesIn(log, "reloaded", 1);
    ASSERT_LT(after.size(), all.size());
    const Frame last = all[all.size() - after.size() - 1], next = after.front();
    EXPECT_NEAR(next.time, last.time, 2.0);
    EXPECT_GE(next.order, last.order);
    EXPECT_LE(next.order, last.order + 1);

    overwrite(module, song.substr(0, song.size() / 3));
    ASSERT_TRUE(program.waitFor([&] { return program.framesAfter("kept", 1).size() >= 10; })) << program.errors();
    EXPECT_NE(program.errors().find("music/demotune18.xm"), std::string::npos) << program.errors();
    const std::vector<Frame> kept = program.framesAfter("kept", 1);
    EXPECT_GE(kept.front().order, next.order) << "the music played on";
    EXPECT_EQ(143, program.stop());
}

// Whether the process holds an inotify instance.
bool watchesFiles(pid_t pid) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fds, error)) {
        std::error_code ignored;
        if (fs::read_symlink(e.path(), ignored).string() == "anon_inode:inotify") return true;
    }
    return false;
}

TEST(LiveEdit, WithoutWatchNothingIsWatched) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    for (bool watch : {false, true}) {
        LiveProgram program;
        std::vector<std::string> options = {"--from", "250"};
        if (watch) options.push_back("--watch");
        program.start(options);
        ASSERT_TRUE(program.waitFor([&] { return !program.framesAfter().empty(); })) << program.errors();
        EXPECT_EQ(watchesFiles(program.pid()), watch) << (watch ? "with" : "without") << " --watch";
        if (!watch) {
            // And an edit changes nothing.
            overwrite(program.data() / "gurka.tsc", "ZMV TIMESCRIPT\n0\n");
            ASSERT_TRUE(program.waitForTime(251.0));
            EXPECT_EQ(program.notes("reloaded") + program.notes("kept"), 0);
        }
        EXPECT_EQ(143, program.stop());
    }
}

}  // namespace
