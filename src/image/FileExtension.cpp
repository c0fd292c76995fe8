/*
 * Tests how a path ends.
 */
#include "image/FileExtension.h"

#include <cstring>
#include <strings.h>

bool hasExtension(const char* path, const char* ext) {
    if (!path) return false;
    const std::size_t length = std::strlen(path);
    // The length check keeps the pointer from landing before the start of the string.
    return length >= 3 && strcasecmp(path + length - 3, ext) == 0;
}
