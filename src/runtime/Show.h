#pragma once

class Demo;
class DemoPart;

// The show as the program plays it, built in code: a 512 x 256 frame shown full screen, the
// seven parts in show order and the transitions that join them. The program and the offline
// capture build the same show through these functions.
//
// Everything is made with new and never destroyed: the show's objects live until the process
// ends (their destructors print trace lines that belong to no show).

constexpr int kShowParts = 7;

// The show's data files, relative to the current directory.
constexpr const char* kTimeScriptPath = "gurka.tsc";
constexpr const char* kMusicPath = "music/demotune18.xm";

// The show with the parts this program has, in show order.
Demo* buildShow();

// The show with the given parts, one per show position (null where a part is missing). Two
// neighbours in the show are joined by their transition; a gap left by a missing part becomes
// a cut, so the transitions that remain still join the parts they were made for.
Demo* buildShow(DemoPart* const parts[kShowParts]);
