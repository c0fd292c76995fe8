#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An in-memory Extended Module: the tracker format the show's player reads. Field ranges are
// those of the file format; XmWriter checks them before it writes a byte.

// Notes count semitones from C-0 = 1 up to B-7 = 96; 97 releases the voice (key off).
constexpr uint8_t kXmNoNote = 0;
constexpr uint8_t kXmKeyOff = 97;

struct XmCell {
    uint8_t note = kXmNoNote;
    uint8_t instrument = 0;  // 1-based; 0 keeps the channel's instrument
    uint8_t volume = 0;      // raw volume-column byte: 0 none, 0x10 + v sets volume v (0..64)
    uint8_t effect = 0;
    uint8_t param = 0;

    bool empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

struct XmPattern {
    int rows = 64;
    int channels = 0;
    std::vector<XmCell> cells;  // row-major: cells[row * channels + channel]

    XmPattern() = default;
    XmPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * size_t(channelCount)) {}

    XmCell& at(int row, int channel) { return cells[size_t(row) * size_t(channels) + size_t(channel)]; }
    const XmCell& at(int row, int channel) const {
        return cells[size_t(row) * size_t(channels) + size_t(channel)];
    }
};

enum class XmLoop : uint8_t { None = 0, Forward = 1, PingPong = 2 };

// Always 16-bit: every sample is synthesised at full resolution.
struct XmSample {
    std::string name;
    std::vector<int16_t> data;
    uint32_t loopStart = 0;   // in sample frames
    uint32_t loopLength = 0;  // in sample frames; 0 with XmLoop::None
    XmLoop loop = XmLoop::None;
    uint8_t volume = 64;      // 0..64
    int8_t finetune = 0;      // 1/128 semitone
    uint8_t panning = 128;    // 0 left .. 255 right
    int8_t relativeNote = 0;  // semitones added to every note
};

struct XmEnvelopePoint {
    uint16_t tick;   // x: ticks since the note started, strictly increasing
    uint16_t value;  // y: 0..64
};

struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;  // at most 12; empty = envelope off
    int sustainPoint = -1;                // index into points or -1
    int loopStart = -1, loopEnd = -1;     // indices into points or -1
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;  // every note plays sample 0; none makes a silent instrument
    XmEnvelope volumeEnvelope;
    XmEnvelope panningEnvelope;  // values 0 (left) .. 32 (the sample's place) .. 64 (right)
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;  // volume lost per tick after key off, out of 32768
};

struct XmModule {
    std::string name;
    int channels = 8;
    int tempo = 6;  // ticks per row
    int bpm = 125;
    int restartPosition = 0;
    bool linearFrequencies = true;
    std::vector<uint8_t> orders;  // pattern index per song position
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};
