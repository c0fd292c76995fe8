/*
 * Turns an XmModule into the bytes of an XM file, built up in memory and handed back as one
 * vector. Module-wide limits are checked first, because the fixed-size header and the order table
 * are written straight from those fields. Each pattern and then each instrument is checked just
 * before its own bytes are appended, in the order the format stores them. A failed check throws,
 * so the caller gets either a complete file or none. The checks carry the range guarantees: the
 * byte sink below them cuts values to their field width without complaint.
 */
#include "assets/music/XmWriter.h"

#include <algorithm>
#include <string>

namespace {

// Little-endian byte sink; every multi-byte field of the format goes through here.
class ByteWriter {
public:
    void u8(unsigned v) { out_.push_back(uint8_t(v)); }
    // Keeps the low 16 bits only: 65537 would come out as 1, so ranges must be checked before a
    // value gets here.
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text field: cut to width, padded with pad bytes.
    void text(const std::string& s, size_t width, uint8_t pad = 0) {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? uint8_t(s[i]) : pad);
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    void bytes(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    size_t size() const { return out_.size(); }
    // Moves the buffer out, so call it last; size() no longer describes the data afterwards.
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

[[noreturn]] void fail(const std::string& what) { throw XmFormatError("XM writer: " + what); }

// The message is built by the caller even when ok holds, so its expressions must be valid in both
// cases.
void require(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// 4 bytes for this field, eight 16-bit fields (16) and the 256-byte order table: 276. The 60 bytes
// before it are 17 + 20 + 1 + 20 + 2.
constexpr uint32_t kHeaderSize = 276;  // counted from offset 60, the header-size field itself
// 29 bytes shared with the empty form, 4 for the sample-header size, 96 for the note map, 96 for
// both envelopes' points, 16 for counts, indices, types, vibrato and fadeout, then 22 reserved.
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kMaxEnvelopePoints = 12;

void checkModule(const XmModule& m) {
    require(m.channels >= 1 && m.channels <= 32,
            "channel count " + std::to_string(m.channels) + " outside 1..32");
    require(!m.orders.empty() && m.orders.size() <= 256,
            "song length " + std::to_string(m.orders.size()) + " outside 1..256");
    require(!m.patterns.empty() && m.patterns.size() <= 256,
            "pattern count " + std::to_string(m.patterns.size()) + " outside 1..256");
    require(m.instruments.size() <= 128, "more than 128 instruments");
    require(m.tempo >= 1 && m.tempo <= 31, "tempo " + std::to_string(m.tempo) + " outside 1..31");
    require(m.bpm >= 32 && m.bpm <= 255, "BPM " + std::to_string(m.bpm) + " outside 32..255");
    require(m.restartPosition >= 0 && size_t(m.restartPosition) < m.orders.size(),
            "restart position past the song's end");
    // Players index the pattern list with these bytes, so an order equal to the pattern count is
    // already out of range.
    for (size_t i = 0; i < m.orders.size(); ++i)
        require(m.orders[i] < m.patterns.size(),
                "order " + std::to_string(i) + " names missing pattern " + std::to_string(m.orders[i]));
}

// Instruments are 1-based, hence <= against the count, with 0 passing as "keep". In the volume
// column 0x01..0x0F and 0x51..0x5F are refused, while 0x60 and up are the column's own effects.
// Effect 35 is the letter Z when digits and letters are counted from 0.
void checkCell(const XmCell& c, size_t instrumentCount, const std::string& where) {
    require(c.note <= kXmKeyOff, where + ": note " + std::to_string(c.note) + " above key off (97)");
    require(c.instrument <= instrumentCount,
            where + ": instrument " + std::to_string(c.instrument) + " does not exist");
    require(c.volume == 0 || (c.volume >= 0x10 && c.volume <= 0x50) || c.volume >= 0x60,
            where + ": volume-column byte " + std::to_string(c.volume) + " means nothing");
    require(c.effect <= 35, where + ": effect " + std::to_string(c.effect) + " unknown");
}

// One cell in packed form: a flag byte 0x80 | (which fields follow), then those fields.
// An empty cell is the flag byte alone.
void packCell(ByteWriter& w, const XmCell& c) {
    // Note 49 with volume byte 0x50 gives flags 0x85 and the bytes 85 31 50. A zero field is left
    // out and reads back as 0, so effect 0 with a parameter still survives through flag 0x10
    // alone.
    unsigned flags = 0x80;
    if (c.note) flags |= 0x01;
    if (c.instrument) flags |= 0x02;
    if (c.volume) flags |= 0x04;
    if (c.effect) flags |= 0x08;
    if (c.param) flags |= 0x10;
    w.u8(flags);
    if (c.note) w.u8(c.note);
    if (c.instrument) w.u8(c.instrument);
    if (c.volume) w.u8(c.volume);
    if (c.effect) w.u8(c.effect);
    if (c.param) w.u8(c.param);
}

void writePattern(ByteWriter& w, const XmPattern& p, int channels, size_t index, size_t instrumentCount) {
    const std::string name = "pattern " + std::to_string(index);
    require(p.rows >= 1 && p.rows <= 256, name + ": row count " + std::to_string(p.rows) + " outside 1..256");
    // The packed data holds no channel count of its own; a reader splits it into rows by the
    // module's, so the two must agree.
    require(p.channels == channels, name + ": has " + std::to_string(p.channels) + " channels, module has " +
                                        std::to_string(channels));
    require(p.cells.size() == size_t(p.rows) * size_t(p.channels),
            name + ": cell count does not match rows x channels");

    // Packed into a separate buffer because the size field precedes the data. A full cell takes 6
    // bytes, so 256 rows of 32 channels reach 49152.
    ByteWriter packed;
    const bool allEmpty = std::all_of(p.cells.begin(), p.cells.end(),
                                      [](const XmCell& c) { return c.empty(); });
    // Skipping the checks here loses nothing, since an empty cell passes them all. Once one cell
    // is filled, every empty one costs its flag byte.
    if (!allEmpty) {
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < channels; ++ch) {
                const XmCell& c = p.at(r, ch);
                checkCell(c, instrumentCount,
                          name + " row " + std::to_string(r) + " channel " + std::to_string(ch));
                packCell(packed, c);
            }
    }
    require(packed.size() <= 0xFFFF, name + ": packed data exceeds 65535 bytes");

    w.u32(9);  // pattern header length
    w.u8(0);   // packing type
    w.u16(unsigned(p.rows));
    w.u16(unsigned(packed.size()));  // 0 marks an all-empty pattern with no data
    w.bytes(packed.take());
}

// Writes 48 bytes whatever the point count, which keeps the fields after it at fixed offsets.
void writeEnvelopePoints(ByteWriter& w, const XmEnvelope& e) {
    for (int i = 0; i < kMaxEnvelopePoints; ++i) {
        if (size_t(i) < e.points.size()) {
            w.u16(e.points[size_t(i)].tick);
            w.u16(e.points[size_t(i)].value);
        } else {
            w.u16(0);
            w.u16(0);
        }
    }
}

void checkEnvelope(const XmEnvelope& e, const std::string& name) {
    const int n = int(e.points.size());
    require(n <= kMaxEnvelopePoints, name + ": more than 12 envelope points");
    for (int i = 0; i < n; ++i) {
        require(e.points[size_t(i)].value <= 64, name + ": envelope value above 64");
        require(i == 0 || e.points[size_t(i)].tick > e.points[size_t(i - 1)].tick,
                name + ": envelope ticks not increasing");
    }
    // With no points n is 0, so only negative indices pass: a switched-off envelope cannot have a
    // sustain point or loop.
    require(e.sustainPoint < n && e.loopStart < n && e.loopEnd < n,
            name + ": envelope sustain or loop point past the last point");
    // Both loop ends are set or both are unset; a loop on a single point (start equal to end) is
    // allowed.
    require((e.loopStart < 0) == (e.loopEnd < 0) && e.loopStart <= e.loopEnd,
            name + ": envelope loop needs a start before its end");
    require(n == 0 || e.points[0].tick == 0, name + ": envelope must start at tick 0");
}

void checkSample(const XmSample& s, const std::string& name) {
    // Lengths are stored in bytes in a 32-bit field.
    require(s.data.size() <= 0x7FFFFFFFu / 2, name + ": sample too long");
    require(s.volume <= 64, name + ": sample volume above 64");
    if (s.loop == XmLoop::None) {
        require(s.loopLength == 0, name + ": loop length without a loop type");
    } else {
        require(s.loopLength > 0, name + ": loop of length 0");
        // Added in 64 bits, because a 32-bit sum could wrap and slip under the limit. Passing also
        // means that the doubled loop fields fit in 32 bits.
        require(uint64_t(s.loopStart) + s.loopLength <= s.data.size(),
                name + ": loop runs past the sample's end");
    }
}

void writeInstrument(ByteWriter& w, const XmInstrument& ins, size_t index) {
    const std::string name = "instrument " + std::to_string(index + 1) + " (" + ins.name + ")";
    require(ins.samples.size() <= 16, name + ": more than 16 samples");
    checkEnvelope(ins.volumeEnvelope, name);
    checkEnvelope(ins.panningEnvelope, name + " panning");
    for (size_t i = 0; i < ins.samples.size(); ++i)
        checkSample(ins.samples[i], name + " sample " + std::to_string(i));

    // An instrument without samples ends after its sample count: 4 + 22 + 1 + 2 = 29 bytes, with
    // no envelopes or sample-header size.
    if (ins.samples.empty()) {
        w.u32(kEmptyInstrumentHeaderSize);
        w.text(ins.name, 22);
        w.u8(0);
        w.u16(0);
        return;
    }

    const XmEnvelope& env = ins.volumeEnvelope;
    const XmEnvelope& pan = ins.panningEnvelope;
    const size_t start = w.size();
    w.u32(kInstrumentHeaderSize);
    w.text(ins.name, 22);
    w.u8(0);  // type
    w.u16(unsigned(ins.samples.size()));
    w.u32(kSampleHeaderSize);
    w.zeros(96);  // note-to-sample map: every note plays sample 0
    writeEnvelopePoints(w, env);
    writeEnvelopePoints(w, pan);
    w.u8(unsigned(env.points.size()));
    w.u8(unsigned(pan.points.size()));
    // The format stores both envelopes' indices before both type bytes, hence two loops. An unset
    // index of -1 is written as 0, and the type bits tell it from a real point 0: sustain at point
    // 1 without a loop gives 1, 0, 0 and type 3.
    for (const XmEnvelope* e : {&env, &pan}) {
        w.u8(unsigned(std::max(e->sustainPoint, 0)));
        w.u8(unsigned(std::max(e->loopStart, 0)));
        w.u8(unsigned(std::max(e->loopEnd, 0)));
    }
    for (const XmEnvelope* e : {&env, &pan}) {
        unsigned type = 0;
        if (!e->points.empty()) type |= 1;
        if (e->sustainPoint >= 0) type |= 2;
        if (e->loopStart >= 0) type |= 4;
        w.u8(type);
    }
    w.u8(ins.vibratoType);
    w.u8(ins.vibratoSweep);
    w.u8(ins.vibratoDepth);
    w.u8(ins.vibratoRate);
    w.u16(ins.fadeout);
    // 241 bytes are written by now, leaving 22. The subtraction is unsigned, so fields added above
    // must not push the total past 263.
    w.zeros(kInstrumentHeaderSize - (w.size() - start));  // reserved tail of the header

    // All sample headers come before any sample data, so the two loops cannot be merged. Lengths
    // and loop bounds are doubled from frames to bytes.
    for (const XmSample& s : ins.samples) {
        w.u32(uint32_t(s.data.size() * 2));
        w.u32(s.loopStart * 2);
        w.u32(s.loopLength * 2);
        w.u8(s.volume);
        w.u8(uint8_t(s.finetune));
        w.u8(0x10u | unsigned(s.loop));  // bit 4: 16-bit data
        w.u8(s.panning);
        w.u8(uint8_t(s.relativeNote));
        w.u8(0);
        w.text(s.name, 22);
    }
    // Delta coding: each value minus the one before it, starting from 0, wrapping in 16 bits.
    for (const XmSample& s : ins.samples) {
        int16_t previous = 0;
        for (int16_t v : s.data) {
            // 30000 followed by -30000 stores 5536; the reader adds it to 30000, gets 35536 and
            // wraps back to -30000. Unsigned arithmetic gives this wrap, and each sample starts
            // again from 0.
            w.u16(uint16_t(uint16_t(v) - uint16_t(previous)));
            previous = v;
        }
    }
}

}  // namespace

std::vector<uint8_t> writeXm(const XmModule& m) {
    checkModule(m);
    ByteWriter w;
    w.text("Extended Module: ", 17);
    w.text(m.name, 20);
    w.u8(0x1A);
    w.text("vellatrox assets", 20);
    w.u16(0x0104);
    w.u32(kHeaderSize);
    w.u16(unsigned(m.orders.size()));
    w.u16(unsigned(m.restartPosition));
    w.u16(unsigned(m.channels));
    w.u16(unsigned(m.patterns.size()));
    w.u16(unsigned(m.instruments.size()));
    w.u16(m.linearFrequencies ? 1 : 0);
    w.u16(unsigned(m.tempo));
    w.u16(unsigned(m.bpm));
    // The table takes 256 bytes whatever the song length; the length field written above tells how
    // many count.
    for (size_t i = 0; i < 256; ++i) w.u8(i < m.orders.size() ? m.orders[i] : 0);

    for (size_t i = 0; i < m.patterns.size(); ++i)
        writePattern(w, m.patterns[i], m.channels, i, m.instruments.size());
    for (size_t i = 0; i < m.instruments.size(); ++i) writeInstrument(w, m.instruments[i], i);
    return w.take();
}
