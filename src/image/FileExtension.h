#pragma once

// True when path ends in the three letters ext without regard to letter case ("pcx", "jpg").
bool hasExtension(const char* path, const char* ext);
