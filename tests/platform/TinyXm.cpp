/*
 * Builds a small XM song in memory: bytes() fills an XmModule from the struct's fields and has
 * writeXm encode it, and write() saves that result to a file.
 */
#include "TinyXm.h"

#include <cstdio>

#include "assets/music/XmWriter.h"

std::vector<uint8_t> TinyXm::bytes() const {
    XmModule m;
    m.name = "tiny test song";
    m.channels = 2;
    // The names cross over here: the module's tempo is the ticks per row, and its bpm is TinyXm's
    // tempo.
    m.tempo = speed;
    m.bpm = tempo;
    for (int p = 0; p < orders; ++p) {
        m.orders.push_back(uint8_t(p));  // one pattern per order
        XmPattern pattern(rows, m.channels);
        pattern.at(0, 0).note = uint8_t(49 + p);  // a different pitch in every pattern
        pattern.at(0, 0).instrument = 1;
        m.patterns.push_back(pattern);
    }
    m.instruments.push_back(loopedSquare(25600));
    return writeXm(m);
}

XmInstrument loopedSquare(int16_t amplitude) {
    XmSample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i) square.data.push_back(int16_t(i < 32 ? amplitude : -amplitude));
    square.loop = XmLoop::Forward;
    square.loopLength = 64;
    XmInstrument instrument;
    instrument.name = "square";
    instrument.samples.push_back(square);
    return instrument;
}

bool TinyXm::write(const std::string& path) const {
    std::vector<uint8_t> data = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so the file is closed even after a short write, and buffered data that
    // fails to reach the disk counts as failure.
    return std::fclose(f) == 0 && ok;
}
