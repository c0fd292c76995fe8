/*
 * Holds the decoded pictures in one shared map. add and find both pass the name through key, so
 * different spellings of a path meet at the same entry.
 */
#include "platform/web/DecodedPictures.h"

#include <cctype>

DecodedPictures& DecodedPictures::instance() {
    static DecodedPictures pictures;
    return pictures;
}

std::string DecodedPictures::key(const std::string& name) {
    std::string k;
    k.reserve(name.size());
    // Slashes are unified first, so ".\Part1\X.jpg" also loses its prefix below and becomes
    // "part1/x.jpg".
    for (char c : name) k += c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    // "./part1/x.jpg" and "part1/x.jpg" are the same file.
    while (k.compare(0, 2, "./") == 0) k.erase(0, 2);
    return k;
}

void DecodedPictures::add(const std::string& name, int width, int height, const uint8_t* rgba) {
    Picture& p = pictures_[key(name)];
    // Cleared before the checks, so a failed decode leaves an empty entry even where a picture was
    // stored.
    p = Picture{};
    if (!rgba || width <= 0 || height <= 0) return;
    p.width = width;
    p.height = height;
    p.pixels.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < p.pixels.size(); ++i, rgba += 4)
        p.pixels[i] = 0xFF000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

const DecodedPictures::Picture* DecodedPictures::find(const std::string& name) const {
    auto it = pictures_.find(key(name));
    return it == pictures_.end() ? nullptr : &it->second;
}
