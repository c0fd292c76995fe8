// The generated tree as a whole: every file the show opens, and the same bytes on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <map>

#include "GeneratedTree.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole tree into memory as relative path to file contents, so trees under different roots
// can be compared key by key. Folders get no entry of their own.
std::map<std::string, std::string> readTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes as they are on disk, with no line end translation.
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace

TEST(DataTree, HoldsEveryFileTheShowOpens) {
    const char* expected[] = {"transitions/vellatrox512x256.pcx",
                              "part1/rotomap.pcx",
                              "part1/v.pcx",
                              "part1/e.pcx",
                              "part1/l.pcx",
                              "part1/a.pcx",
                              "part1/t.pcx",
                              "part1/r.pcx",
                              "part1/o.pcx",
                              "part1/x.pcx",
                              "part1/flare.pcx",
                              "part1/presents.jpg",
                              "part2/purpfla64.pcx",
                              "part2/grfla32.pcx",
                              "part2/bluefla32.pcx",
                              "part2/bollscene1.lws",
                              "part2/bollscene2.lws",
                              "part2/bollscene3.lws",
                              "part2/bumpbull.lwo",
                              "part2/gulbull.lwo",
                              "part3/land.pcx",
                              "part3/moln2.jpg",
                              "part3/moln.pcx",
                              "part3/fong.pcx",
                              "part3/partFlare.jpg",
                              "part4/coding.pcx",
                              "part4/music.pcx",
                              "part4/design.pcx",
                              "part4/dunholt.jpg",
                              "part4/porvex.jpg",
                              "part4/salmira.jpg",
                              "part4/ivena.jpg",
                              "part5/burk.lwo",
                              "part5/envTex.jpg",
                              "part6/envmap.jpg",
                              "part6/particle.jpg",
                              "part6/greets.pcx",
                              "part7/end.pcx",
                              "part7/fong.jpg"};
    const auto files = readTree(generatedTreeDir());
    for (const char* path : expected) {
        auto found = files.find(path);
        // This must stop the test: the next line dereferences found, which may not be end().
        ASSERT_NE(found, files.end()) << path;
        // A file that exists but is empty or cut down to a stub of 100 bytes or less fails here.
        EXPECT_GT(found->second.size(), 100u) << path;
    }
}

TEST(DataTree, TwoRunsWriteTheSameBytes) {
    // A second tree computed from scratch into a folder that does not exist yet (the writer
    // makes every folder it needs).
    const std::string second = makeTempDir() + "/nested/data";
    // buildDataTree() is called directly rather than through generatedTree(), whose result is kept
    // for the process, so the pictures really are computed again.
    assets::writeDataTree(assets::buildDataTree(), second);
    // The shared tree also holds the music and scripts that the program adds to the pictures.
    const auto a = readTree(generatedTreeDir()), b = readTree(second);
    // Without this floor an empty second tree would pass, because the loop below would have
    // nothing to compare.
    ASSERT_GT(b.size(), 30u);
    // The loop goes over the second tree, the smaller one; going over the shared tree would fail
    // on the added music and scripts.
    for (const auto& [path, bytes] : b) {
        auto other = a.find(path);
        ASSERT_NE(other, a.end()) << path;
        // Compared inside EXPECT_TRUE so that a failure prints the path and not two binary files.
        EXPECT_TRUE(bytes == other->second) << path << " differs between runs";
    }
}

TEST(DataTree, ReportsAFolderItCannotWrite) {
    // A plain file where a folder should be: the message names the path.
    const std::string dir = makeTempDir();
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // writeFile needs a folder of that name.
    std::ofstream(dir + "/part1") << "in the way";
    try {
        assets::writeFile(dir, "part1/flare.pcx", {1, 2, 3});
        // Reached only when writeFile does not throw; FAIL() records the failure and leaves the
        // test.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("part1"), std::string::npos) << e.what();
    }
}

// Runs the built program through the shell, so its argument handling and exit status are tested
// along with its output.
TEST(Generator, WritesTheTreeAndTheContactSheet) {
    const std::string exe = std::string(VT_BUILD_DIR) + "/bin/vellatrox-assets";
    if (!fs::exists(exe)) GTEST_SKIP() << exe << " is not built";
    const std::string dir = makeTempDir();
    // The quotes keep paths with spaces whole, and the program's output is thrown away to keep the
    // test log readable.
    const std::string run = "'" + exe + "' '" + dir + "/data' --sheet '" + dir +
                            "/sheet.png' >/dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const auto written = readTree(dir + "/data"), reference = readTree(generatedTreeDir());
    // Here the loop goes over the shared tree, so the program must write the music and scripts
    // too. Extra files in its output would go unnoticed.
    for (const auto& [path, bytes] : reference)
        EXPECT_TRUE(written.count(path) && written.at(path) == bytes) << path;
    std::ifstream sheet(dir + "/sheet.png", std::ios::binary);
    // Starts as zeros, so a missing or short sheet leaves bytes that cannot match the eight byte
    // PNG signature.
    char magic[8] = {};
    sheet.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // No output folder: a usage message and a failing status, nothing written.
    const std::string bare = "cd '" + dir + "' && '" + exe + "' --sheet x.png >/dev/null 2>&1";
    EXPECT_NE(std::system(bare.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir + "/x.png"));
}
