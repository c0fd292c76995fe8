#include "PartTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace parttest {

// Enters the data tree that the ctest fixture writes once per run (see tests/CMakeLists.txt);
// the parts open their files by relative path. The tree is shared: tests only read it.
bool enterDataTree(std::string* why) {
    const std::string tree = VT_DATA_TREE;
    if (!std::filesystem::is_directory(tree + "/part1")) {
        *why = "no data tree at " + tree + " (run the tests through ctest, or make data)";
        return false;
    }
    if (chdir(tree.c_str()) != 0) {
        *why = "cannot enter " + tree;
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
            return testing::AssertionFailure() << "missing, or out of order: \"" << line << "\" in:\n"
                                               << text;
        at += line.size();
    }
    return testing::AssertionSuccess();
}

}  // namespace parttest
