// The pieces of --watch inside the program: when a batch of changes is due, and a rebuild that
// either takes the new data or leaves the show under way exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/LiveReload.h"
#include "app/Show.h"
#include "app/ShowReplay.h"
#include "app/SongPositions.h"
#include "app/FrameLog.h"
#include "engine/FrameCounter.h"
#include "platform/FolderWatch.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"

#include "EditedFiles.h"

namespace {

using editedfiles::readText;

namespace fs = std::filesystem;

TEST(LiveReload, WaitsForTheFolderToStayQuietAndIgnoresEditorsFiles) {
    auto owned = std::make_unique<ManualFolderWatch>();
    ManualFolderWatch& watch = *owned;
    LiveReload live(std::move(owned));
    const int64_t settle = LiveReload::kSettleMs;

    EXPECT_FALSE(live.due(0));
    watch.changed("part2/part2.snc");
    EXPECT_FALSE(live.due(1000));
    EXPECT_FALSE(live.due(1000 + settle - 1));
    // Another write before the quiet is over starts the wait again.
    watch.changed("part2/.part2.snc.swp");  // not the show's: no new wait
    EXPECT_FALSE(live.due(1000 + settle - 1));
    watch.changed("gurka.tsc");
    EXPECT_FALSE(live.due(1100));
    EXPECT_FALSE(live.due(1100 + settle - 1));
    ASSERT_TRUE(live.due(1100 + settle));
    EXPECT_EQ(live.files(), (std::vector<std::string>{"part2/part2.snc", "gurka.tsc"}));
    EXPECT_FALSE(live.musicChanged());
    EXPECT_FALSE(live.due(5000)) << "handed over once";

    for (const char* name : {"part1/.rotomap.pcx.swp", "part1/rotomap.pcx~", "part1/4913", "#gurka.tsc#",
                             ".#gurka.tsc", "part2/x.tmp", "vellatrox-1m40.25s.png", "notes.txt"})
        watch.changed(name);
    EXPECT_FALSE(live.due(6000));
    EXPECT_FALSE(live.due(9000)) << "only editors' own files and files the show does not read changed";

    // A folder gone (or made) changes what the show finds; a picture by any letter case.
    watch.changed("part7");
    watch.changed("part1/ROTOMAP.PCX");
    EXPECT_FALSE(live.due(9001));
    ASSERT_TRUE(live.due(9001 + settle));
    EXPECT_EQ(live.files(), (std::vector<std::string>{"part7", "part1/ROTOMAP.PCX"}));

    watch.changed("music/demotune18.xm");
    EXPECT_FALSE(live.due(10000));
    ASSERT_TRUE(live.due(10000 + settle));
    EXPECT_TRUE(live.musicChanged());
}

std::map<std::string, std::string> treeContents(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readText(e.path());
    return files;
}

bool haveData() {
    struct stat st;
    return ::stat(VT_DATA_TREE "/gurka.tsc", &st) == 0;
}

// Each edit that cannot load is refused with the file named, the show under way kept (its
// runner, frame and the shared depth-bias counter), the data folder left as the edit left it;
// undone, the next rebuild takes the data.
TEST(LiveReload, ARebuildThatCannotLoadKeepsTheShowAndNamesTheFile) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    char name[] = "/tmp/vellatrox-reload-XXXXXX";
    const fs::path root = ::mkdtemp(name);
    fs::copy(VT_DATA_TREE, root, fs::copy_options::recursive);
    char started[4096];
    ASSERT_TRUE(::getcwd(started, sizeof started));
    ASSERT_EQ(0, ::chdir(root.c_str()));

    const struct Edit {
        const char* file;
        const char* named;  // in the first report
        std::function<void(const fs::path&)> spoil;
    } edits[] = {
        {"part2/part2.snc", "part2/part2.snc: line 3",
         [](const fs::path& p) { editedfiles::overwrite(p, "ZMV SYNCSCRIPT\n14 0 FLASHWHITE\n14 0\n"); }},
        {"gurka.tsc", "gurka.tsc", [](const fs::path& p) { editedfiles::overwrite(p, "ZMV TIMESCRIPTS\n7\n"); }},
        {"part1/rotomap.pcx", "part1/rotomap.pcx", [](const fs::path& p) { fs::remove(p); }},
        {"part5/burk.lwo", "part5\\burk.lwo",  // named as the scene names it
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"part4/ivena.jpg", "part4/ivena.jpg", [](const fs::path& p) { editedfiles::overwrite(p, "not a picture"); }},
    };

    ::testing::internal::CaptureStdout();  // the shows' trace lines
    OwnedShow show(buildShow());
    OfflineMusicPlayer music;
    HeadlessDisplay display;
    DemoRunner runner(&display, &music);
    runner.prepare(show.get(), kTimeScriptPath, kMusicPath);
    for (const Edit& edit : edits) {
        const std::string kept = fs::exists(edit.file) ? readText(edit.file) : "";
        edit.spoil(edit.file);
        const auto spoiled = treeContents(".");
        Demo* before = show.get();
        frameCounter = 1234;
        std::fill_n(runner.frame()->pixels, 512 * 256, 0x00123456u);
        LoadProblem problem;
        EXPECT_FALSE(rebuildShow(runner, show, false, problem)) << edit.file;
        EXPECT_EQ(show.get(), before) << edit.file;
        EXPECT_EQ(runner.demo(), before) << edit.file;
        EXPECT_EQ(frameCounter, 1234) << edit.file;
        EXPECT_EQ(runner.frame()->pixels[512 * 128 + 256], 0x00123456u) << edit.file;
        ASSERT_FALSE(problem.reports.empty()) << edit.file;
        EXPECT_EQ(problem.summary().rfind(edit.named, 0), 0u) << problem.summary();
        EXPECT_TRUE(treeContents(".") == spoiled) << "a rebuild wrote into the data folder (" << edit.file << ")";

        editedfiles::overwrite(edit.file, kept);
        EXPECT_TRUE(rebuildShow(runner, show, false, problem)) << edit.file << ": " << problem.summary();
        EXPECT_NE(show.get(), before);
        EXPECT_EQ(runner.demo(), show.get());
    }

    // The music is checked before a player is asked to load it.
    LoadProblem problem;
    EXPECT_TRUE(musicLoads(kMusicPath, problem)) << problem.summary();
    const std::string song = readText(kMusicPath);
    editedfiles::overwrite(kMusicPath, song.substr(0, 200));
    EXPECT_FALSE(musicLoads(kMusicPath, problem));
    EXPECT_EQ(problem.summary().rfind(kMusicPath, 0), 0u) << problem.summary();
    ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(0, ::chdir(started));
    fs::remove_all(root);
}

// The replay after a reload against the seek's exact one: the same part on screen with the same
// events behind it (a flash 0.7 s old at 108.2 s, the crater's fly-away at 60 s), and a picture
// close to the exact one, though not equal where the depth bias counts scene renders.
TEST(QuickReplay, LandsInTheSamePartWithTheSameEventsAsTheExactReplay) {
    if (!haveData()) GTEST_SKIP() << "no data tree at " VT_DATA_TREE " (make data)";
    char started[4096];
    ASSERT_TRUE(::getcwd(started, sizeof started));
    ASSERT_EQ(0, ::chdir(VT_DATA_TREE));
    ::testing::internal::CaptureStdout();
    SongPositions song;
    ASSERT_TRUE(song.measure(kMusicPath, kReplayFps, 260.0));
    // Each row of the song outlasts a coarse step, so the coarse replay sees every row.
    int shortest = 1 << 30, run = 0, order = -1, row = -1;
    for (int n = 0; n < 253 * int(kReplayFps); ++n) {
        song.moveTo(n / kReplayFps);
        if (song.currentOrder() == order && song.currentRow() == row) {
            ++run;
            continue;
        }
        if (order >= 0 && n > run + 1) shortest = std::min(shortest, run);
        order = song.currentOrder(), row = song.currentRow(), run = 1;
    }
    EXPECT_GT(double(shortest - 1) / kReplayFps, 1.0 / kQuickReplayFps);

    struct Landing {
        double resume;
        int part;
        bool transition;
        std::vector<uint32_t> frame;
    };
    auto land = [&](double at, bool quickly) {
        OwnedShow show(buildShow());
        OfflineMusicPlayer music;
        HeadlessDisplay memory;
        DemoRunner runner(&memory, &music);
        runner.prepare(show.get(), kTimeScriptPath, kMusicPath);
        Landing l;
        l.resume = quickly ? replayShowQuickly(runner, at, song) : replayShow(runner, at);
        l.part = runner.part();
        l.transition = runner.inTransition();
        l.frame.assign(runner.frame()->pixels, runner.frame()->pixels + 512 * 256);
        return l;
    };
    for (double at : {0.5, 20.0, 60.0, 108.2, 160.0, 240.0}) {
        const Landing exact = land(at, false), quick = land(at, true);
        EXPECT_DOUBLE_EQ(quick.resume, exact.resume) << at;
        EXPECT_EQ(quick.part, exact.part) << at;
        EXPECT_EQ(quick.transition, exact.transition) << at;
        Bitmap a, b;
        a.setView(const_cast<uint32_t*>(exact.frame.data()), 512, 256);
        b.setView(const_cast<uint32_t*>(quick.frame.data()), 512, 256);
        EXPECT_NEAR(FrameLog::meanLuma(b), FrameLog::meanLuma(a), 4.0) << at;
    }
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, ::chdir(started));
}

}  // namespace
