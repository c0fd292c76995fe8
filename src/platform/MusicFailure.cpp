#include "platform/MusicFailure.h"

#include <cstdio>

#include "core/FatalError.h"

void printMusicError(MusicError code, const char* text) {
    std::printf("BASS Error(%d): %s\n", int(code), text);
    std::fflush(stdout);
}

void failMusic(MusicError code, const char* text, const std::string& detail) {
    printMusicError(code, text);
    throw FatalError(detail);
}
