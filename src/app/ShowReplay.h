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
