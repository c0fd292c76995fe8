// The web build's one-frame runner, stepped music and canvas display against the native
// runner with the offline capture's display and music, on the generated show: every frame of
// the first 100 seconds (45 under the sanitizers; the title, its picture transition, the crater and the particle scenes
// with their music events) must be the same picture. The parts keep some state of their own
// beyond the Demo, so the native show runs in a child process of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Show.h"
#include "core/FatalError.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "platform/web/CanvasDisplay.h"
#include "platform/web/ShowClock.h"
#include "platform/web/SteppedMusicPlayer.h"
#include "platform/web/WebRunner.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"
#include "runtime/FrameClock.h"

namespace {

// The sanitizer trees draw ten times slower: there, the title, its transition and the start
// of the crater with its first events.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kFrames = 45 * 60;
#else
constexpr int64_t kFrames = 100 * 60;
#endif

uint64_t hashOf(const Bitmap& b) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0, n = size_t(b.width) * size_t(b.height); i < n; ++i)
        h = (h ^ b.pixels[i]) * 1099511628211ull;
    return h;
}

struct Hashes {
    std::vector<uint64_t> frames;
};

struct InDataTree {
    std::string before;
    bool ok = false;
    explicit InDataTree(const char* folder) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) before = cwd;
        ok = chdir(folder) == 0;
    }
    ~InDataTree() {
        if (!before.empty() && chdir(before.c_str()) != 0) std::perror("chdir");
    }
};

TEST(WebRunner, DrawsTheSameFramesAsTheNativeRunner) {
    InDataTree here(VT_DATA_TREE);
    if (!here.ok || access("gurka.tsc", R_OK) != 0)
        GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";

    Hashes native;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        FrameClock clock(60.0);
        OfflineMusicPlayer music;
        HeadlessDisplay display;
        display.pace(&clock, &music);
        display.onFrame([&](int64_t, const Bitmap& surface, const std::vector<int16_t>&) {
            native.frames.push_back(hashOf(surface));
        });
        display.pressKeyWhen([&] { return int64_t(native.frames.size()) >= kFrames; });
        Demo* demo = buildShow();
        demo->useClock(&clock);
        DemoRunner runner(&display, &music);
        runner.consoleInput = open("/dev/null", O_RDONLY);
        runner.run(demo, kTimeScriptPath, kMusicPath);
        music.release();
        size_t bytes = native.frames.size() * sizeof(uint64_t);
        const char* p = reinterpret_cast<const char*>(native.frames.data());
        for (ssize_t n; bytes > 0 && (n = write(pipeEnds[1], p, bytes)) > 0; p += n, bytes -= size_t(n)) {
        }
        _exit(bytes == 0 ? 0 : 1);
    }
    close(pipeEnds[1]);
    uint64_t hash;
    for (size_t got = 0; (got = size_t(read(pipeEnds[0], &hash, sizeof hash))) == sizeof hash;)
        native.frames.push_back(hash);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the native show failed";
    ASSERT_EQ(int64_t(native.frames.size()), kFrames);

    CanvasDisplay display;
    SteppedMusicPlayer music;
    ShowClock clock;
    WebRunner runner(&display, &music);
    runner.begin(buildShow(), kTimeScriptPath, kMusicPath, &clock);
    int differing = 0;
    for (int64_t n = 0; n < kFrames; ++n) {
        ASSERT_TRUE(runner.frame()) << "the show ended at frame " << n;
        if (hashOf(*display.frameBitmap()) != native.frames[size_t(n)] && ++differing <= 3)
            ADD_FAILURE() << "frame " << n << " (" << double(n) / 60.0 << " s) differs";
        clock.stepped().step();
        music.advanceTo(clock.seconds());
    }
    EXPECT_EQ(differing, 0);
    // The canvas gets opaque RGB bytes of the frame on screen.
    const Bitmap& last = *display.frameBitmap();
    const std::vector<uint8_t>& rgba = display.rgba();
    size_t middle = size_t(last.width) * size_t(last.height / 2) + size_t(last.width / 2);
    EXPECT_EQ(rgba[4 * middle], uint8_t(last.pixels[middle] >> 16));
    EXPECT_EQ(rgba[4 * middle + 2], uint8_t(last.pixels[middle]));
    EXPECT_EQ(rgba[4 * middle + 3], 0xFF);
}

TEST(WebRunner, AKeyEndsTheShowAfterTheIntro) {
    InDataTree here(VT_DATA_TREE);
    if (!here.ok || access("gurka.tsc", R_OK) != 0)
        GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    CanvasDisplay display;
    SteppedMusicPlayer music;
    ShowClock clock;
    WebRunner runner(&display, &music);
    runner.begin(buildShow(), kTimeScriptPath, kMusicPath, &clock);
    display.pressKey(37);
    // Keys are not looked at during the intro (3 s), as natively.
    int frames = 0;
    while (runner.frame()) {
        clock.stepped().step();
        ++frames;
    }
    EXPECT_TRUE(runner.stoppedByKey());
    EXPECT_EQ(frames, 181);  // the intro's frames up to the first time at or past 3 s
    EXPECT_FALSE(runner.frame());
    KeyState k = display.readKey();
    EXPECT_EQ(k.code, 37);
    EXPECT_EQ(k.left, 1);
}

// The shared prepare step refuses a show with damaged data as natively: every damaged file is
// named in the one error, and no frame is drawn.
TEST(WebRunner, RefusesDamagedDataNamingEveryFile) {
    const std::string dir = ::testing::TempDir() + "vt_web_damaged";
    if (access(VT_DATA_TREE "/gurka.tsc", R_OK) != 0) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && cp -r '" VT_DATA_TREE "' '" + dir + "'").c_str()), 0);
    const char* const damaged[] = {"part7/end.pcx", "part4/dunholt.jpg"};
    for (const char* name : damaged) std::ofstream(dir + "/" + name, std::ios::binary) << "not a picture";
    InDataTree here(dir.c_str());
    ASSERT_TRUE(here.ok);
    CanvasDisplay display;
    SteppedMusicPlayer music;
    ShowClock clock;
    WebRunner runner(&display, &music);
    Demo* demo = buildShow();
    std::string error;
    ::testing::internal::CaptureStdout();  // the parts' trace lines
    try {
        runner.begin(demo, kTimeScriptPath, kMusicPath, &clock);
    } catch (const FatalError& e) {
        error = e.what();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(error.find("does not play"), std::string::npos) << error;
    for (const char* name : damaged) EXPECT_NE(error.find(name), std::string::npos) << name << ": " << error;
    EXPECT_FALSE(runner.frame());
    EXPECT_EQ(runner.drawn(), WebRunner::kNothing);
    destroyShow(demo);
}

}  // namespace
