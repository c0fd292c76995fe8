/*
 * Turns music failures into an output line plus an exception, and load logs into damage reports.
 */
#include "platform/MusicFailure.h"

#include <cstdio>

#include "core/DataDamage.h"
#include "core/FatalError.h"

void printMusicError(MusicError code, const char* text) {
    std::printf("BASS Error(%d): %s\n", int(code), text);
    std::fflush(stdout);
}

void failMusic(MusicError code, const char* text, const std::string& detail) {
    // Printed and flushed before the throw, so the line is out even if the exception ends the
    // program.
    printMusicError(code, text);
    throw FatalError(detail);
}

void reportLoadWarnings(const std::string& name, const std::string& log) {
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        // A blank line has end equal to from and reports nothing.
        if (end > from) reportDamagedData(name.c_str(), "libopenmpt: %.*s", int(end - from), log.c_str() + from);
        from = end + 1;
    }
}
