// The pieces of --watch inside the program: when a batch of changes is due, and a rebuild that
// either takes the new data or leaves the show under way exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/LiveReload.h"
#include "app/Show.h"
#include "engine/FrameCounter.h"
#include "platform/FolderWatch.h"
#include "platform/HeadlessDisplay.h"
#include "platform/OfflineMusicPlayer.h"
#include "runtime/Demo.h"
#include "runtime/DemoRunner.h"

namespace {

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
                             ".#gurka.tsc", "part2/x.tmp"})
        watch.changed(name);
    EXPECT_FALSE(live.due(6000));
    EXPECT_FALSE(live.due(9000)) << "only editors' own files changed";

    watch.changed("music/demotune18.xm");
    EXPECT_FALSE(live.due(10000));
    ASSERT_TRUE(live.due(10000 + settle));
    EXPECT_TRUE(live.musicChanged());
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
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
         [](const fs::path& p) { writeText(p, "ZMV SYNCSCRIPT\n14 0 FLASHWHITE\n14 0\n"); }},
        {"gurka.tsc", "gurka.tsc", [](const fs::path& p) { writeText(p, "ZMV TIMESCRIPTS\n7\n"); }},
        {"part1/rotomap.pcx", "part1/rotomap.pcx", [](const fs::path& p) { fs::remove(p); }},
        {"part5/burk.lwo", "part5\\burk.lwo",  // named as the scene names it
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"part4/ivena.jpg", "part4/ivena.jpg", [](const fs::path& p) { writeText(p, "not a picture"); }},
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

        writeText(edit.file, kept);
        EXPECT_TRUE(rebuildShow(runner, show, false, problem)) << edit.file << ": " << problem.summary();
        EXPECT_NE(show.get(), before);
        EXPECT_EQ(runner.demo(), show.get());
    }

    // The music is checked before a player is asked to load it.
    LoadProblem problem;
    EXPECT_TRUE(musicLoads(kMusicPath, problem)) << problem.summary();
    const std::string song = readText(kMusicPath);
    writeText(kMusicPath, song.substr(0, 200));
    EXPECT_FALSE(musicLoads(kMusicPath, problem));
    EXPECT_EQ(problem.summary().rfind(kMusicPath, 0), 0u) << problem.summary();
    ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(0, ::chdir(started));
    fs::remove_all(root);
}

}  // namespace
