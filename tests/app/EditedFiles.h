#pragma once
// Reading and editing the files of a copied data tree, the ways editors write them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace editedfiles {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written in place, as a plain write does.
inline void overwrite(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Written the way editors save: a new file beside it, renamed over it.
inline void saveAsEditorsDo(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + ".new");
    overwrite(temp, text);
    std::filesystem::rename(temp, path);
}

}  // namespace editedfiles
