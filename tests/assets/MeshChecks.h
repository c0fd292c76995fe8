#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A closed, consistently wound surface uses every edge once in each direction.
// Returns "" when that holds, otherwise a description of the first fault.
inline std::string closedSurfaceFault(const std::vector<std::array<int, 3>>& triangles) {
    std::map<std::pair<int, int>, int> directed;
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) ++directed[{t[k], t[(k + 1) % 3]}];
    for (const auto& [edge, count] : directed) {
        if (count != 1)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " used " +
                   std::to_string(count) + " times in one direction";
        if (!directed.count({edge.second, edge.first}))
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " has no twin";
    }
    return "";
}
