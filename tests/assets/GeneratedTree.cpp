/*
 * Gives the asset tests their data: a tree computed once in memory, the tree already on disk,
 * temporary folders and a scoped change of directory.
 */
#include "GeneratedTree.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <vector>
#include <cstdlib>
#include <stdexcept>

namespace {

// Every folder made for a test goes again when the test process ends.
struct TempDirs {
    std::vector<std::string> made;
    ~TempDirs() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        for (const std::string& dir : made) std::filesystem::remove_all(dir, ignored);
    }
};

TempDirs& tempDirs() {
    static TempDirs dirs;
    return dirs;
}

}  // namespace

std::string makeTempDir() {
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/vt-assets-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    tempDirs().made.push_back(pattern);
    return pattern;
}

const assets::DataTree& generatedTree() {
    static const assets::DataTree tree = assets::buildDataTree();
    return tree;
}

const std::string& generatedTreeDir() {
    static const std::string dir = VT_DATA_TREE;
    if (!std::filesystem::is_directory(dir + "/part1"))
        throw std::runtime_error("no data tree at " + dir + " (run the tests through ctest, or make data)");
    return dir;
}

InDirectory::InDirectory(const std::string& dir) {
    char buffer[PATH_MAX];
    // The old directory is read before it is left; a throw here means no destructor runs to
    // restore it.
    if (!getcwd(buffer, sizeof buffer) || chdir(dir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + dir);
    previous_ = buffer;
}

InDirectory::~InDirectory() {
    // A destructor cannot throw, and later relative paths would resolve in the wrong folder.
    if (chdir(previous_.c_str()) != 0) std::abort();
}
