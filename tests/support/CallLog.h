#pragma once
#include <string>
#include <vector>

// The calls that the headless doubles received, in order, as short words ("open 512x384",
// "play", "close"), so a test can check the order of a whole show's calls in one comparison.
// Frequent polls (keyPressed answering false, the music position) are not logged.
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};
