#pragma once
#include <string>
#include <vector>

// The show is cut to the music: every part starts on a pattern boundary of the tune, and the
// parts' music-synchronised events sit on its rows. This is the one table both the tune and
// the scripts are written from.
namespace music {

constexpr int kRowsPerPattern = 64;
constexpr int kTicksPerRow = 6;
constexpr int kBeatsPerMinute = 125;
// A tick lasts 2.5 / BPM seconds: 0.02 s, so a row is 0.12 s and a pattern 7.68 s.
constexpr double kRowSeconds = kTicksPerRow * 2.5 / kBeatsPerMinute;
constexpr int kSongOrders = 33;

// One part of the show in show order: the orders it is on screen for, and how many seconds
// before its first order the part's own clock starts (the time script's start only sets that
// clock; the part takes the screen when the part before it ends).
struct ShowPart {
    const char* name;
    int firstOrder, lastOrder;
    double clockLead = 0.0;
};
const std::vector<ShowPart>& showParts();

double orderStartSeconds(int order);

// A sync-script line: at this pattern order and row, fire the named action.
struct SyncEvent {
    int order, row;
    const char* action;
};

// "part3/Sync.snc": the crater's camera glides down until it faces the bull (about 7.8 s into
// the part), orbits it from the first entry of the theme while the bull rises and leaves the
// picture (about 9 s later), returns, and takes the fly-away on the next phrase's crash.
const std::vector<SyncEvent>& craterEvents();
// "part2/part2.snc": scene switches on phrase starts, white flashes on crashes, the knot
// swelling on drum accents.
const std::vector<SyncEvent>& particleEvents();

// The scripts' text, as the show's readers expect it.
std::string timeScriptText();
std::string syncScriptText(const std::vector<SyncEvent>& events);

}  // namespace music
