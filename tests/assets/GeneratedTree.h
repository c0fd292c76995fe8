#pragma once
#include <string>

#include "assets/DataTree.h"

// The data tree computed in this process, and the one the ctest fixture wrote for every test to
// read (VT_DATA_TREE; never written by a test).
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
