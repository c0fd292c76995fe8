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
    // What each action shows depends on when it fires. The fly-away's glide (FLYAWAY, and
    // every CAMERA1 after it) freezes its height and pitch at the action's time T and sways
    // 80 units to and fro along z: its pitch falls by 0.2 rad a second of T, level at 7.85 s,
    // so it is only worth starting early; one started later looks over the crater into the
    // black sky. The orbit (CAMERA2) always starts from the same place, 120 units out on +x,
    // then sweeps round at 1.1 rad/s and climbs; by 6.5 s the land has sunk to the frame's
    // foot. So what tells one orbit from the next is the bull: it hangs 48 units off its
    // origin and the orbit turns it at 2 rad/s from the part's own clock, so it starts at an
    // angle of 2T round the crater from the camera and gains 0.9 rad a second on it. Near 0
    // it stands large in the foreground, near pi small on the far rim, between them it
    // crosses the crater to the left or right. Each orbit is placed so its bull starts
    // somewhere else and each runs for a different time, so the cuts land on different
    // heights and sides of the sweep:
    // - 0 to 3.84 s: the glide pulls up and back from the glowing pool.
    // - FLYAWAY at 3.84 s: steep over the crater, the bull whirling past close to the camera.
    // - CAMERA1 at 5.76 s: a lower, flatter swing skimming over the crater's wall.
    // - CAMERA2 at 7.68 s (bull at 2.8 rad, far left under the flare ring), 5.76 s long.
    // - 13.44 s (1.7 rad, crossing), 4.8 s, the bull coming round into the foreground.
    // - 18.24 s (5.1 rad, coming in from the right), 6.72 s: the longest climb, the crater
    //   sinking to the foot of the frame.
    // - 24.96 s (5.9 rad, close in front), 4.8 s, the bull drawing away to the far rim.
    // - 29.76 s (3.0 rad, on the far rim), 4.8 s, coming back round.
    // - 34.56 s (0, in the foreground from the first frame), 3.84 s, a short low sweep.
    // - the last CAMERA2 at 38.4 s: the climb that ends the part. The camera sweeps round and
    //   rises through the fade to black (from 43.08 s) with the crater still in view as the
    //   fade begins and the bull, rising, still in the frame when the part ends.
    static const std::vector<SyncEvent> events = {
        {5, 32, "FLYAWAY"}, {5, 48, "CAMERA1"}, {6, 0, "CAMERA2"},  {6, 48, "CAMERA2"},
        {7, 24, "CAMERA2"}, {8, 16, "CAMERA2"}, {8, 56, "CAMERA2"}, {9, 32, "CAMERA2"},
        {10, 0, "CAMERA2"},
    };
    return events;
}

const std::vector<SyncEvent>& particleEvents() {
    // The part truncates an accent's time to the whole second of part time (order 11 row 0 is
    // 0 s) and swells the knot until the next whole second. So each accent sits 0.1 to 0.3 s
    // after a whole second: the swell shows for most of a second, and a clock a little behind
    // the music cannot move the event back into the second before.
    // Any event in the first four seconds would show the tail of a white fade from 0 s, so the
    // first scene opens the part on its own and nothing fires before 4.32 s.
    // A scene switch restarts its scene from its first frame, so each scene is shown once, for
    // two orders: a second visit would replay the same shot. Its camera moves carry the shot.
    // The white flash fades over four seconds from its whole second of part time; there is one,
    // on the downbeat of order 14 (23.04 s), the one order start that falls within a frame or
    // two of a whole second, so the screen is full white on the hit and the music's crash; the
    // picture is back through the white within about two seconds.
    // The part fades out from order 16 row 22 on: nothing is placed after that.
    static const std::vector<SyncEvent> events = {
        {11, 36, "BIGGERTORUS"}, {11, 60, "BIGGERTORUS"}, {12, 12, "BIGGERTORUS"}, {12, 46, "BIGGERTORUS"},
        {13, 0, "CAMERA2"},      {13, 24, "BIGGERTORUS"}, {13, 48, "BIGGERTORUS"}, {14, 0, "FLASHWHITE"},
        {14, 26, "BIGGERTORUS"}, {14, 60, "BIGGERTORUS"}, {15, 0, "CAMERA3"},      {15, 12, "BIGGERTORUS"},
        {15, 46, "BIGGERTORUS"}, {16, 8, "BIGGERTORUS"},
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
