// What a data file may be: a regular file inside the data folder, of a bounded size.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

// A folder with search permission alone: a name in another letter case cannot be matched, and
// the message says so instead of "no such file". Permissions do not bind root, so as root the
// check runs in a child that has become nobody.
TEST(DataPath, AFolderThatCannotBeListedIsNamedNotTakenForAMissingFile) {
    Folder folder;
    ASSERT_EQ(::mkdir(folder.file("part6").c_str(), 0755), 0);
    writeFile(folder.file("part6/particle.jpg"), "JPEG");
    ASSERT_EQ(::chmod(folder.file("part6").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(folder.path.c_str(), 0711), 0);
    const std::string exact = folder.file("part6/particle.jpg"), other = folder.file("Part6/PARTICLE.jpg");
    auto check = [&](std::string& failure) {
        std::vector<unsigned char> bytes;
        std::string error;
        if (!readDataFile(exact.c_str(), bytes, &error, 100)) failure = "the exact name: " + error;
        else if (readDataFile(other.c_str(), bytes, &error, 100)) failure = "another case was found";
        else if (error != "cannot list the folder " + folder.path + " to find it: Permission denied")
            failure = "got: " + error;
        else if (errno != EACCES) failure = "errno " + std::to_string(errno);
    };
    if (::geteuid() != 0) {
        std::string failure;
        check(failure);
        EXPECT_EQ(failure, "");
        return;
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string failure;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) failure = "cannot become nobody";
        else check(failure);
        if (!failure.empty()) (void)!::write(ends[1], failure.data(), failure.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    char text[512];
    const ssize_t got = ::read(ends[0], text, sizeof text);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(std::string(text, got > 0 ? size_t(got) : 0), "");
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
