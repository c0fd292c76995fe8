#pragma once
#include <string>

// The program's icon for desktop menus: a glowing flare over a rippling wire grid inside a
// round night-sky badge, size x size pixels with an alpha channel, written as a PNG. Throws
// std::runtime_error naming the file when it cannot be written.
namespace assets {

void writeIcon(const std::string& path, int size = 128);

}  // namespace assets
