#pragma once
#include <string>

#include "assets/DataTree.h"

// The data tree, computed once per test run and written into a fresh temporary folder.
const assets::DataTree& generatedTree();
const std::string& generatedTreeDir();

// A new empty temporary folder, removed with everything in it when the test process ends.
std::string makeTempDir();

// Runs a block with the working directory set to dir, as the show runs inside its data tree.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir);
    ~InDirectory();

private:
    std::string previous_;
};
