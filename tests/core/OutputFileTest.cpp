// Outputs replace their target only when complete, and never remove what is not theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/OutputFile.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/vt-output-XXXXXX";
        path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char* name) const { return path + "/" + name; }
    // Every entry's name, sorted, hidden ones included.
    std::string entries() const {
        // Hidden names are listed too, so a temporary file left beside the target would show up in
        // the comparison, whatever it is called. Sorting is needed because readdir gives no fixed
        // order.
        std::string names;
        DIR* d = ::opendir(path.c_str());
        std::vector<std::string> all;
        // A folder that cannot be opened gives a null entry at once, and the result is then an
        // empty string.
        while (dirent* e = d ? ::readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") all.push_back(e->d_name);
        if (d) ::closedir(d);
        std::sort(all.begin(), all.end());
        for (const std::string& n : all) names += n + " ";
        return names;
    }
};

// A file that cannot be opened reads as empty text, so the comparisons with "old" and "new" also
// prove that the file exists.
std::string contents(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

TEST(OutputFile, ReplacesTheTargetOnlyOnCommitAndKeepsItsMode) {
    Folder folder;
    const std::string target = folder.file("out.png");
    {
        std::FILE* f = std::fopen(target.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    // The mode is set explicitly because the one fopen gives depends on the umask of whoever runs
    // the test.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.open(target, error)) << error;
    EXPECT_NE(output.writePath(), target);
    EXPECT_EQ(output.writePath().substr(output.writePath().size() - 4), ".png");  // same format
    std::fputs("new", output.stream());
    EXPECT_EQ(contents(target), "old");  // untouched until the output is complete
    ASSERT_TRUE(output.commit(error)) << error;
    EXPECT_EQ(contents(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The target is the only entry left, so the file that was written to has gone from the folder
    // after the commit.
    EXPECT_EQ(folder.entries(), "out.png ");

    // A failure reported by the writer discards the new bytes with the system's reason.
    ASSERT_TRUE(output.open(target, error)) << error;
    std::fputs("half", output.stream());
    // The stream itself met no error here. The caller passes the error number of its own failure,
    // and commit turns it into the text of the message.
    EXPECT_FALSE(output.commit(error, ENOSPC));
    EXPECT_EQ(error, target + ": cannot write it: No space left on device");
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(folder.entries(), "out.png ");

    // So does an output dropped without commit.
    {
        // The inner block makes the destructor run before the checks below, with neither commit
        // nor an explicit cancel.
        OutputFile dropped;
        ASSERT_TRUE(dropped.open(target, error));
        std::fputs("x", dropped.stream());
    }
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(folder.entries(), "out.png ");
}

TEST(OutputFile, AFolderIsRefusedAndALinkStaysALink) {
    Folder folder;
    OutputFile output;
    std::string error;
    EXPECT_FALSE(output.open(folder.path, error));
    EXPECT_EQ(error, folder.path + ": cannot write it: it is a folder");
    struct stat st;
    EXPECT_EQ(::stat(folder.path.c_str(), &st), 0);

    const std::string real = folder.file("real.txt"), link = folder.file("link.txt");
    {
        std::FILE* f = std::fopen(real.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    // The link holds a relative name, which the system resolves from the folder of the link and
    // not from the current folder. The output has to follow it the same way to reach real.txt.
    ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);
    ASSERT_TRUE(output.open(link, error)) << error;
    std::fputs("new", output.stream());
    ASSERT_TRUE(output.commit(error)) << error;
    // lstat describes the link itself. Had the commit replaced the link by a new file, this would
    // report a regular file, and real.txt would still hold "old".
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(contents(real), "new");
}

}  // namespace
