#pragma once

class DemoRunner;

// Takes a freshly prepared show (DemoRunner::prepare or adopt, nothing drawn yet) from its
// start to `seconds` without showing anything: the show clock steps at the capture's rate
// (frame n at n / 60 s), the events come from a device-less player following it, and the
// frames of the parts on screen at `seconds` are drawn (DemoRunner::replay). The frame on
// screen at `seconds` is left in the runner's frame. Returns the time of the frame after it,
// where the live show goes on (0 when the time is before the first frame).
//
// The demo's clock is left set to the stepped clock that has gone: the caller gives it its own
// (Demo::useClock, then Demo::createTimer).
double replayShow(DemoRunner& runner, double seconds);

// The same for a show already under way (its last frame drawn for runner.time()): the replay
// goes on from the first stepped frame after that time, with the events' player brought to it
// first, so the state the show has reached is kept instead of rebuilt. For going forward only.
double continueShow(DemoRunner& runner, double seconds);

constexpr double kReplayFps = 60.0;

// The same as replayShow at a fraction of the cost, for a show rebuilt while it plays (the
// data changed): up to kQuickReplayFineSeconds before the time the show steps at
// kQuickReplayFps, then at the capture's rate, and the events' positions come from the song
// measured before (SongPositions at kReplayFps steps), so no sound is rendered. Every music row
// is still seen (each of the song's rows lasts longer than a coarse step), so every event
// fires; what a part carries from frame to frame (a blur, a count) can differ a little from a
// capture's frame at that time.
class SongPositions;
double replayShowQuickly(DemoRunner& runner, double seconds, SongPositions& song);
constexpr double kQuickReplayFps = 15.0;
constexpr double kQuickReplayFineSeconds = 3.0;
