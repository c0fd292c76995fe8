#pragma once
#include <string>

// Why a music player gave up. The codes are printed in the player's error line, so a viewer's
// report tells them apart.
enum class MusicError {
    NoDevice = 1,    // no audio output could be opened
    FileOpen = 2,    // the music file is missing or unreadable
    FileFormat = 3,  // the file is not a module libopenmpt can play
};

// Prints the player's error line "BASS Error(<code>): <text>" on standard output.
void printMusicError(MusicError code, const char* text);

// Prints the player's error line "BASS Error(<code>): <text>" on standard output and throws
// FatalError naming the file and the reason. The caller has already shut its audio down.
[[noreturn]] void failMusic(MusicError code, const char* text, const std::string& detail);

// A module that plays but made libopenmpt complain while loading: each line of its load log
// is reported as damaged data (core/DataDamage.h) of the file name, so a damaged or odd file is
// noticed and the show does not play it as if it were whole.
void reportLoadWarnings(const std::string& name, const std::string& log);

// The texts of the error line.
constexpr const char* kCantInitDevice = "Can't initialize device";
constexpr const char* kCantPlayFile = "Can't play the file";
