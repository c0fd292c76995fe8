#pragma once
#include <memory>

class Demo;

// The show as the program plays it, built in code: a 512 x 256 frame shown full screen, the
// seven parts in show order and the transitions that join them. The program and the offline
// capture build the same show through this function.
//
// A show is built with buildShow and ends with destroyShow (or lives in an OwnedShow); nothing
// else tears one down. The show's own run never destroys it: the teardown is its owner's.

constexpr int kShowParts = 7;
// The parts' names in show order, as the tools print them and --part takes them.
constexpr const char* kShowPartNames[kShowParts] = {"title",   "crater",             "particles", "greetings",
                                                    "credits", "environment object", "ending"};

// The show's data files, relative to the current directory.
constexpr const char* kTimeScriptPath = "gurka.tsc";
constexpr const char* kMusicPath = "music/demotune18.xm";

// The show: parts[i] is show position i, transitions[i] joins positions i and i + 1. The state
// the parts share beyond the Demo goes back to where the process starts it first (the random
// sequence, the scenes' depth-bias counter), so every show built draws the same frames as the
// first one a process builds.
Demo* buildShow();

// Deletes a show buildShow built: its transitions, its parts, then the Demo. Their destructors
// print their trace lines on standard output. Null does nothing.
void destroyShow(Demo* demo);

// The same with those trace lines kept off standard output (what is pending there is written
// first): the show was never destroyed as far as its console output goes. For a program's
// teardown after the show's last line.
void destroyShowQuietly(Demo* demo);

struct ShowDeleter {
    void operator()(Demo* demo) const { destroyShow(demo); }
};
// A show that is destroyed with its owner.
using OwnedShow = std::unique_ptr<Demo, ShowDeleter>;
