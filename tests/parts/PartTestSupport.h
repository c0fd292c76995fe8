#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Helpers shared by the part tests: the generated data tree and captured trace output.
namespace parttest {

// Makes the shared generated data tree the current directory, since the parts open their files
// by relative path. False, with the reason, when there is none.
bool enterDataTree(std::string* why);

// What fn prints on standard output.
std::string standardOutputOf(const std::function<void()>& fn);

// Whether every line occurs in text in this order, with anything else between them.
testing::AssertionResult linesInOrder(const std::string& text, const std::vector<std::string>& lines);

}  // namespace parttest
