#include "TinyXm.h"

#include <cstdio>
#include <cstring>

namespace {

struct Writer {
    std::vector<uint8_t> out;
    void u8(int v) { out.push_back(uint8_t(v)); }
    void u16(int v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); }
    void text(const char* s, size_t width) {
        size_t n = std::strlen(s);
        for (size_t i = 0; i < width; ++i)
            u8(i < n ? s[i] : 0);
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
};

constexpr int kChannels = 2;
constexpr int kSampleBytes = 64;  // one period of the square wave, looped

}  // namespace

std::vector<uint8_t> TinyXm::bytes() const {
    Writer w;
    w.text("Extended Module: ", 17);
    w.text("tiny test song", 20);
    w.u8(0x1A);
    w.text("vellatrox tests", 20);
    w.u16(0x0104);
    w.u32(276);
    w.u16(orders);
    w.u16(0);  // restart position
    w.u16(kChannels);
    w.u16(orders);  // one pattern per order
    w.u16(1);       // instruments
    w.u16(1);       // linear frequency table
    w.u16(speed);
    w.u16(tempo);
    for (int i = 0; i < 256; ++i)
        w.u8(i < orders ? i : 0);

    for (int p = 0; p < orders; ++p) {
        std::vector<uint8_t> cells;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kChannels; ++c) {
                if (r == 0 && c == 0) {
                    cells.insert(cells.end(), {0x83, uint8_t(49 + p), 1});  // note, instrument
                } else {
                    cells.push_back(0x80);
                }
            }
        }
        w.u32(9);
        w.u8(0);
        w.u16(rows);
        w.u16(int(cells.size()));
        w.out.insert(w.out.end(), cells.begin(), cells.end());
    }

    // Instrument with one sample.
    w.u32(263);
    w.text("square", 22);
    w.u8(0);
    w.u16(1);
    w.u32(40);
    w.zeros(96);                 // every note plays sample 0
    w.zeros(48 + 48);            // envelopes
    w.zeros(2 + 3 + 3 + 2 + 4);  // point counts, sustain/loops, types, vibrato
    w.u16(0);                    // fadeout
    w.zeros(22);

    w.u32(kSampleBytes);
    w.u32(0);
    w.u32(kSampleBytes);  // loop the whole period
    w.u8(64);             // volume
    w.u8(0);              // finetune
    w.u8(1);              // forward loop, 8-bit
    w.u8(128);            // panning
    w.u8(0);              // relative note
    w.u8(0);
    w.text("square", 22);
    int previous = 0;
    for (int i = 0; i < kSampleBytes; ++i) {
        int value = i < kSampleBytes / 2 ? 100 : -100;
        w.u8((value - previous) & 0xFF);  // delta coded
        previous = value;
    }
    return w.out;
}

bool TinyXm::write(const std::string& path) const {
    std::vector<uint8_t> data = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}
