#pragma once

// Where the show's time comes from: seconds since the clock started. The runtime reads it
// once per render call and once per loop test, so a clock decides the whole timeline; a real
// timer plays the show live, a scripted or frame-stepped clock replays it deterministically.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double seconds() = 0;
};
