#include "PartTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "image/PngWriter.h"

namespace parttest {

namespace {

// Removes the generated tree when the test process ends.
struct TemporaryTree {
    std::string path;
    ~TemporaryTree() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

std::string findDataTree(TemporaryTree& temporary, std::string& why) {
    const std::string generator = std::string(VT_BUILD_DIR) + "/bin/vellatrox-assets";
    if (access(generator.c_str(), X_OK) == 0) {
        char pattern[] = "/tmp/vt-parts-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            temporary.path = pattern;
            const std::string command = "'" + generator + "' '" + temporary.path + "' > /dev/null";
            if (std::system(command.c_str()) == 0) return temporary.path;
        }
    }
    if (std::filesystem::is_directory(std::string(VT_DATA_TREE) + "/part1")) return VT_DATA_TREE;
    why = "no data tree: neither " + generator + " nor " + VT_DATA_TREE + " is there";
    return std::string();
}

}  // namespace

// Generates the show's data once per test process and makes it the current directory, since
// the parts open their files by relative path. False, with the reason, when there is none.
bool enterDataTree(std::string* why) {
    static TemporaryTree temporary;
    static std::string reason;
    static const std::string tree = findDataTree(temporary, reason);
    if (tree.empty() || chdir(tree.c_str()) != 0) {
        *why = reason.empty() ? "cannot enter " + tree : reason;
        return false;
    }
    return true;
}

// What fn prints on standard output.
std::string standardOutputOf(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Whether every line occurs in text in this order, with anything else between them.
testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos)
            return testing::AssertionFailure() << "missing, or out of order: \"" << line << "\" in:\n" << text;
        at += line.size();
    }
    return testing::AssertionSuccess();
}

// Writes the bitmap as an RGB PNG under <build>/stills/ for looking at.
void writeStill(const Bitmap& image, const std::string& name) {
    const std::string dir = std::string(VT_BUILD_DIR) + "/stills";
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_TRUE(writePng((dir + "/" + name).c_str(), image.pixels, image.width, image.height, &error))
        << error;
}

}  // namespace parttest
