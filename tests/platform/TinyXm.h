#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/music/XmModule.h"

// Small XM modules for the music tests, written by the data generator's XM writer: `orders` patterns of `rows` rows each, two
// channels, one instrument with a looping square wave, a note on row 0 of every pattern.
// At speed s and tempo b a row lasts s * 2.5 / b seconds, so tests know where every row falls.
struct TinyXm {
    int orders = 2;
    int rows = 8;
    int speed = 3;    // ticks per row
    int tempo = 150;  // BPM

    // Frames of 44100 Hz audio per row.
    double rowFrames() const { return speed * 2.5 / tempo * 44100.0; }

    std::vector<uint8_t> bytes() const;
    // Writes bytes() to path; returns false when the file cannot be written.
    bool write(const std::string& path) const;
};

// One instrument playing one period of a square wave of the given amplitude, looped.
XmInstrument loopedSquare(int16_t amplitude);
