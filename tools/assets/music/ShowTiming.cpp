#include "assets/music/ShowTiming.h"

#include <cstdio>

namespace music {

const std::vector<ShowPart>& showParts() {
    static const std::vector<ShowPart> parts = {
        {"title", 0, 4},       {"crater", 5, 10},   {"particle scenes", 11, 16},
        {"greetings", 17, 20}, {"credits", 21, 25}, {"environment object", 26, 29},
        {"ending", 30, 32},
    };
    return parts;
}

double orderStartSeconds(int order) { return order * kRowsPerPattern * kRowSeconds; }

const std::vector<SyncEvent>& craterEvents() {
    // Every action sets the time the fly-away's view is built from, and that view looks down
    // on the land only when that time is early (its pitch is a right angle less 0.2 a second):
    // so both fly-away events come early and the orbit comes last.
    // - FLYAWAY at 3.84 s of part time: the glide has pulled up and back from the glowing pool
    //   and the bull has just risen into the scene; the land starts to swing under a camera
    //   that looks steeply down into the crater.
    // - CAMERA1 at 5.76 s: the swing's view flattens to about 24 degrees below the horizon, a
    //   camera sweeping back and forth over the whole crater with the spinning bull in front;
    //   at this height and sweep the land fills most of the frame, and it plays for 29 s.
    // - CAMERA2 at 35.04 s: the orbit. The bull rises and the camera climbs round it for 8 s
    //   on its own; the bull flies up and out of the frame during the fade to black that ends
    //   the part (from 43.08 s), when the land has left the frame below.
    static const std::vector<SyncEvent> events = {
        {5, 32, "FLYAWAY"},
        {5, 48, "CAMERA1"},
        {9, 36, "CAMERA2"},
    };
    return events;
}

const std::vector<SyncEvent>& particleEvents() {
    // The part truncates an accent's time to the whole second of part time (order 11 row 0 is
    // 0 s) and swells the knot until the next whole second. So each accent sits 0.1 to 0.3 s
    // after a whole second: the swell shows for most of a second, and a clock a little behind
    // the music cannot move the event back into the second before.
    // The part fades out from order 16 row 22 on: nothing is placed after that.
    static const std::vector<SyncEvent> events = {
        {11, 0, "FLASHWHITE"},   {11, 26, "BIGGERTORUS"}, {11, 60, "BIGGERTORUS"}, {12, 0, "CAMERA2"},
        {12, 12, "BIGGERTORUS"}, {12, 46, "BIGGERTORUS"}, {13, 0, "CAMERA3"},      {13, 24, "BIGGERTORUS"},
        {13, 32, "FLASHWHITE"},  {13, 48, "BIGGERTORUS"}, {14, 0, "CAMERA1"},      {14, 26, "BIGGERTORUS"},
        {14, 60, "BIGGERTORUS"}, {15, 0, "CAMERA2"},      {15, 12, "BIGGERTORUS"}, {15, 32, "FLASHWHITE"},
        {15, 46, "BIGGERTORUS"}, {16, 0, "CAMERA3"},      {16, 16, "FLASHWHITE"},
    };
    return events;
}

std::string timeScriptText() {
    std::string text = "ZMV TIMESCRIPT\n";
    const auto& parts = showParts();
    text += std::to_string(parts.size()) + "\n";
    char line[32];
    for (const ShowPart& p : parts) {
        std::snprintf(line, sizeof line, "%.2f\n", orderStartSeconds(p.firstOrder));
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
