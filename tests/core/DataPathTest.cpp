// What a data file may be: a regular file inside the data folder, of a bounded size.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "core/DataPath.h"

namespace {

// Each test gets its own new folder under /tmp, and the destructor removes it with whatever the
// test put there, the FIFO and the device node included. Tests therefore share no files and can
// reuse the same names.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/vt-datapath-XXXXXX";
        // mkdtemp replaces the X's inside the array itself, so on success the array holds the name
        // of the new folder.
        path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char* name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TEST(DataPath, ReadsARegularFileUpToItsCap) {
    Folder folder;
    writeFile(folder.file("ten.txt"), "0123456789");
    std::vector<unsigned char> bytes;
    std::string error;
    // The cap is inclusive: ten bytes pass a cap of 10, and the same file is refused below with a
    // cap of 9.
    ASSERT_TRUE(readDataFile(folder.file("ten.txt").c_str(), bytes, &error, 10)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

    EXPECT_FALSE(readDataFile(folder.file("ten.txt").c_str(), bytes, &error, 9));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(error, "it is larger than 9 bytes");
    // The vector still held the ten digits of the successful read, so this shows that a refusal
    // empties it.
    EXPECT_TRUE(bytes.empty());

    EXPECT_FALSE(readDataFile(folder.file("missing").c_str(), bytes, &error, 100));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(error, "cannot open it: No such file or directory");
}

// A FIFO would block the reader for ever and a device would never end: both are refused on
// the opened descriptor, without reading a byte.
TEST(DataPath, RefusesWhatIsNotARegularFile) {
    Folder folder;
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(readDataFile(folder.file("fifo").c_str(), bytes, &error, 1 << 20));
    EXPECT_EQ(error, "it is a FIFO, not a data file");
    EXPECT_EQ(errno, ENXIO);
    // No writer ever opens this FIFO, so an ordinary blocking open for reading would hang here
    // instead of returning.
    EXPECT_EQ(openDataFile(folder.file("fifo").c_str(), "rb"), nullptr);

    EXPECT_FALSE(readDataFile(folder.path.c_str(), bytes, &error, 1 << 20));
    EXPECT_EQ(error, "it is a folder, not a data file");
    EXPECT_EQ(errno, EISDIR);

    // The node of the zero device, made in the test's own folder.
    if (::mknod(folder.file("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        GTEST_SKIP() << "mknod is not permitted here";
    EXPECT_FALSE(readDataFile(folder.file("zero").c_str(), bytes, &error, 1 << 20));
    EXPECT_EQ(error, "it is a character device, not a data file");
    EXPECT_TRUE(bytes.empty());
}

TEST(DataPath, NamesGivenByDataFilesStayInsideTheFolder) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"part5/burk.lwo", true},
        {"part5\\burk.lwo", true},
        {"./part5/../part6/x.jpg", true},
        {"a/b/../../c", true},
        {"", true},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"../x.pcx", false},
        {"part5/../../x.pcx", false},
        {"part5\\..\\..\\..\\tmp\\x", false},
        {"a/./../..", false},
    };
    // Only the text of the name counts, as no folder is created here. What matters is the depth
    // after each part, with both slashes as separators: "a/b/../../c" goes 1, 2, 1, 0, 1 and stays
    // inside, while "a/./../.." goes 1, 1, 0, -1 and leaves.
    for (const auto& c : cases) EXPECT_EQ(staysInsideDataFolder(c.name), c.inside) << c.name;
}

}  // namespace
