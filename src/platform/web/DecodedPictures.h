#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Pictures the page decoded before the show started, by data file name. Names are compared
// the way the show's data paths are resolved: '\' and '/' alike and without letter case.
class DecodedPictures {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row after row; empty when decoding failed
    };

    static DecodedPictures& instance();

    // Keeps a picture given as width x height RGBA bytes; a null rgba, or a size that is not
    // positive, records that the file could not be decoded.
    void add(const std::string& name, int width, int height, const uint8_t* rgba);
    // The picture for a data file name, or null when the page gave none by that name.
    const Picture* find(const std::string& name) const;
    std::size_t count() const { return pictures_.size(); }
    void clear() { pictures_.clear(); }

    static std::string key(const std::string& name);

private:
    std::map<std::string, Picture> pictures_;
};
