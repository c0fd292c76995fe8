// Where a program finds the data tree: --data, VELLATROX_DATA, the current folder, the
// installed data (the installed case is run by the install test, on a real install).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DataFolder.h"

namespace {

const char* const kMarker = "gurka.tsc";

// A temporary folder with a data tree (a marker file) in "tree", an empty folder "empty", and
// the test run inside "empty" with VELLATROX_DATA unset.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vt-datafolder-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        root_ = pattern;
        tree_ = root_ + "/tree";
        empty_ = root_ + "/empty";
        ASSERT_EQ(0, ::mkdir(tree_.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(empty_.c_str(), 0755));
        std::FILE* f = std::fopen((tree_ + "/" + kMarker).c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
        char here[4096];
        ASSERT_NE(nullptr, ::getcwd(here, sizeof here));
        start_ = here;
        ASSERT_EQ(0, ::chdir(empty_.c_str()));
        const char* env = std::getenv("VELLATROX_DATA");
        hadEnv_ = env != nullptr;
        if (env) savedEnv_ = env;
        ::unsetenv("VELLATROX_DATA");
    }
    void TearDown() override {
        ASSERT_EQ(0, ::chdir(start_.c_str()));
        if (hadEnv_) ::setenv("VELLATROX_DATA", savedEnv_.c_str(), 1);
        else ::unsetenv("VELLATROX_DATA");
        std::remove((tree_ + "/" + kMarker).c_str());
        ::rmdir(tree_.c_str());
        ::rmdir(empty_.c_str());
        ::rmdir(root_.c_str());
    }

    std::string root_, tree_, empty_, start_, savedEnv_;
    bool hadEnv_ = false;
};

TEST_F(DataFolder, AskedForFolderWinsAndAMissingOneIsNamed) {
    struct Case {
        const char* given;  // --data, or null
        const char* env;    // VELLATROX_DATA, or null
        bool found;
        std::string folder;  // when found
        std::string error;   // a piece of the reason otherwise
    };
    const std::string tree = tree_, missing = root_ + "/missing";
    const Case cases[] = {
        {tree.c_str(), nullptr, true, tree, ""},
        {tree.c_str(), missing.c_str(), true, tree, ""},  // --data before the environment
        {nullptr, tree.c_str(), true, tree, ""},
        {"", tree.c_str(), true, tree, ""},  // an empty --data is no choice
        {missing.c_str(), tree.c_str(), false, "", missing + ": no such data folder"},
        {nullptr, missing.c_str(), false, "", missing + ": no such data folder (from VELLATROX_DATA)"},
        // A folder that was asked for is taken as it is, marker or not: the show then names
        // the file it misses.
        {empty_.c_str(), nullptr, true, empty_, ""},
    };
    for (const Case& c : cases) {
        if (c.env) ::setenv("VELLATROX_DATA", c.env, 1);
        else ::unsetenv("VELLATROX_DATA");
        std::string folder, error;
        bool found = findDataFolder(c.given, kMarker, folder, error);
        SCOPED_TRACE(std::string("--data ") + (c.given ? c.given : "(none)") + ", VELLATROX_DATA " +
                     (c.env ? c.env : "(unset)"));
        ASSERT_EQ(c.found, found) << error;
        if (found) EXPECT_EQ(c.folder, folder);
        else EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST_F(DataFolder, CurrentFolderOnlyWhenItHoldsTheData) {
    std::string folder, error;
    ASSERT_EQ(0, ::chdir(tree_.c_str()));
    ASSERT_TRUE(findDataFolder(nullptr, kMarker, folder, error)) << error;
    EXPECT_EQ(".", folder);

    // The test programs are not installed: with no data here, the reason says what to pass.
    ASSERT_EQ(0, ::chdir(empty_.c_str()));
    if (::access((std::string(installedDataFolder()) + "/" + kMarker).c_str(), F_OK) == 0)
        GTEST_SKIP() << "an installed data tree is at " << installedDataFolder();
    EXPECT_FALSE(findDataFolder(nullptr, kMarker, folder, error));
    EXPECT_NE(std::string::npos, error.find("no data tree here (no gurka.tsc)")) << error;
    EXPECT_NE(std::string::npos, error.find(installedDataFolder())) << error;
    EXPECT_NE(std::string::npos, error.find("--data build/data")) << error;
}

}  // namespace
