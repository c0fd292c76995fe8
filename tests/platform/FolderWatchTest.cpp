// The system watch on a folder tree: what editors and tools do to files is reported under the
// names the files end up with, in folders made after the watch began too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FolderWatch.h"

namespace {

namespace fs = std::filesystem;

struct TempTree {
    TempTree() {
        char name[] = "/tmp/vellatrox-watch-XXXXXX";
        root = ::mkdtemp(name);
        fs::create_directories(root / "part2");
        write("gurka.tsc", "old");
        write("part2/part2.snc", "old");
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void write(const std::string& path, const std::string& text) const {
        std::ofstream out(root / path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    fs::path root;
};

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// What the watch reports until every wanted path is among it (or two seconds pass: the events
// of a local file system arrive within milliseconds).
std::vector<std::string> collect(FolderWatch& watch, const std::vector<std::string>& wanted) {
    std::vector<std::string> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        watch.changes(seen);
        bool all = true;
        for (const std::string& w : wanted) all = all && has(seen, w);
        if (all || std::chrono::steady_clock::now() > until) return seen;
        ::usleep(5 * 1000);
    }
}

TEST(FolderWatch, ReportsWritesRenamesRemovalsAndNewFoldersByTheirNames) {
    TempTree tree;
    std::string error;
    std::unique_ptr<FolderWatch> watch = watchFolderTree(tree.root.string(), error);
    ASSERT_TRUE(watch) << error;

    std::vector<std::string> none;
    watch->changes(none);
    EXPECT_TRUE(none.empty()) << "nothing was touched yet";

    // A write in place, and a save by rename-over in a subfolder.
    tree.write("gurka.tsc", "new");
    tree.write("part2/.part2.snc.tmp", "new");
    fs::rename(tree.root / "part2/.part2.snc.tmp", tree.root / "part2/part2.snc");
    std::vector<std::string> seen = collect(*watch, {"gurka.tsc", "part2/part2.snc"});
    EXPECT_TRUE(has(seen, "gurka.tsc"));
    EXPECT_TRUE(has(seen, "part2/part2.snc"));
    // Reported once for all the events of the save.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "part2/part2.snc"), 1);

    // A folder made after the watch began, a file written in it later, and a removal.
    fs::create_directories(tree.root / "part8");
    seen = collect(*watch, {"part8"});
    tree.write("part8/new.pcx", "x");
    fs::remove(tree.root / "gurka.tsc");
    seen = collect(*watch, {"part8/new.pcx", "gurka.tsc"});
    EXPECT_TRUE(has(seen, "part8/new.pcx")) << "the new folder is watched";
    EXPECT_TRUE(has(seen, "gurka.tsc")) << "the removal";

    // A folder moved in with a file already inside: the file is reported too.
    const fs::path outside = tree.root.string() + "-outside";
    fs::create_directories(outside);
    { std::ofstream(outside / "inside.jpg") << "x"; }
    fs::rename(outside, tree.root / "part9");
    seen = collect(*watch, {"part9/inside.jpg"});
    EXPECT_TRUE(has(seen, "part9/inside.jpg"));
}

TEST(FolderWatch, RefusesAFolderThatIsNotThere) {
    std::string error;
    EXPECT_FALSE(watchFolderTree("/nonexistent/vellatrox-data", error));
    EXPECT_NE(error.find("/nonexistent/vellatrox-data"), std::string::npos) << error;
}

}  // namespace
