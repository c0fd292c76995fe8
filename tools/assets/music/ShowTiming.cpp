#include "assets/music/ShowTiming.h"

#include <cstdio>

namespace music {

const std::vector<ShowPart>& showParts() {
    // The credits' clock runs 16 rows ahead of the screen: its captions and portraits begin
    // about five seconds into that clock, and its grid flies away 35 s into it. Started early,
    // the first names come 3 s after the credits take the screen instead of 5, and the
    // fly-away and the last fade play before the cross-fade, not under it.
    static const std::vector<ShowPart> parts = {
        {"title", 0, 4},       {"crater", 5, 10},   {"particle scenes", 11, 16},
        {"greetings", 17, 20}, {"credits", 21, 25, 1.92}, {"environment object", 26, 29},
        {"ending", 30, 32},
    };
    return parts;
}

double orderStartSeconds(int order) { return order * kRowsPerPattern * kRowSeconds; }

const std::vector<SyncEvent>& craterEvents() {
    // The land is a 185-unit square and the fly-away's sway is 160 units long, so the sway
    // looks past the land's edge once a swing and a half in; and the sway's pitch falls with
    // the time it starts, so it can only start early. The orbit looks at the crater from
    // outside the land at every angle until it climbs away (about 6 s in); a new CAMERA2
    // starts it again from the bottom. So:
    // - 0 to 3.84 s: the glide pulls up and back from the glowing pool.
    // - FLYAWAY at 3.84 s: the land swings under a camera looking steeply into the crater; the
    //   first swing and its return stay over the land.
    // - CAMERA2 at 5.76 s, before the sway turns to the edge, and again every 48 or 32 rows
    //   (on bar lines): the camera circles the crater with the bull on its far rim, and is
    //   sent back down before it climbs far enough for the land to leave the frame.
    // - the last CAMERA2 at 37.44 s: the climb that ends the part. The camera rises, the bull
    //   flies up past it, and the land sinks out of the frame during the fade to black (from
    //   43.08 s), with the crater still in view when the fade begins.
    static const std::vector<SyncEvent> events = {
        {5, 32, "FLYAWAY"}, {5, 48, "CAMERA2"}, {6, 32, "CAMERA2"}, {7, 16, "CAMERA2"},
        {8, 0, "CAMERA2"},  {8, 48, "CAMERA2"}, {9, 16, "CAMERA2"}, {9, 48, "CAMERA2"},
    };
    return events;
}

const std::vector<SyncEvent>& particleEvents() {
    // The part truncates an accent's time to the whole second of part time (order 11 row 0 is
    // 0 s) and swells the knot until the next whole second. So each accent sits 0.1 to 0.3 s
    // after a whole second: the swell shows for most of a second, and a clock a little behind
    // the music cannot move the event back into the second before.
    // The white flash fades over four seconds from its whole second, so each one veils the
    // scenes for about two: there are two, on the part's downbeat out of the black and on the
    // lift into order 15, where the scene carries on under the white instead of cutting.
    // The part fades out from order 16 row 22 on: nothing is placed after that.
    static const std::vector<SyncEvent> events = {
        {11, 0, "FLASHWHITE"},  {11, 26, "BIGGERTORUS"}, {11, 60, "BIGGERTORUS"}, {12, 0, "CAMERA2"},
        {12, 12, "BIGGERTORUS"}, {12, 46, "BIGGERTORUS"}, {13, 0, "CAMERA3"},      {13, 24, "BIGGERTORUS"},
        {13, 48, "BIGGERTORUS"}, {14, 0, "CAMERA1"},      {14, 26, "BIGGERTORUS"}, {14, 60, "BIGGERTORUS"},
        {15, 0, "FLASHWHITE"},   {15, 12, "BIGGERTORUS"}, {15, 46, "BIGGERTORUS"}, {16, 0, "CAMERA3"},
    };
    return events;
}

std::string timeScriptText() {
    std::string text = "ZMV TIMESCRIPT\n";
    const auto& parts = showParts();
    text += std::to_string(parts.size()) + "\n";
    char line[32];
    for (const ShowPart& p : parts) {
        std::snprintf(line, sizeof line, "%.2f\n", orderStartSeconds(p.firstOrder) - p.clockLead);
        text += line;
        std::snprintf(line, sizeof line, "%.2f\n", orderStartSeconds(p.lastOrder + 1));
        text += line;
    }
    return text;
}

std::string syncScriptText(const std::vector<SyncEvent>& events) {
    std::string text = "ZMV SYNCSCRIPT\n";
    for (const SyncEvent& e : events)
        text += std::to_string(e.order) + " " + std::to_string(e.row) + " " + e.action + "\n";
    return text;
}

}  // namespace music
