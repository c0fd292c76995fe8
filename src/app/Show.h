#pragma once

class Demo;

// The show as the program plays it, built in code: a 512 x 256 frame shown full screen, the
// seven parts in show order and the transitions that join them. The program and the offline
// capture build the same show through this function.
//
// Everything is made with new and never destroyed: the show's objects live until the process
// ends (their destructors print trace lines that belong to no show).

constexpr int kShowParts = 7;
// The parts' names in show order, as the tools print them and --part takes them.
constexpr const char* kShowPartNames[kShowParts] = {"title",   "crater",             "particles", "greetings",
                                                    "credits", "environment object", "ending"};

// The show's data files, relative to the current directory.
constexpr const char* kTimeScriptPath = "gurka.tsc";
constexpr const char* kMusicPath = "music/demotune18.xm";

// The show: parts[i] is show position i, transitions[i] joins positions i and i + 1.
Demo* buildShow();
