/*
 * Builds the three-part show and its data files, so that a capture can be checked from its pixels.
 * build sets up the parts and the fade, while writeDataTree writes the matching part times and a
 * module whose rows place the sync event. As the show runs, StatePart stores its counters in the
 * frame through writeRow, and readRow gets them back; the two must agree on bit order and kBits.
 */
#include "TestShow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "assets/music/XmWriter.h"
#include "core/Bitmap.h"
#include "runtime/DemoPart.h"
#include "runtime/CrossFade.h"
#include "runtime/Demo.h"
#include "script/ActionTable.h"

namespace testshow {
namespace {

// Lowest bit first: 5 gives white, black, white, then 29 black pixels.
void writeRow(uint32_t* row, uint32_t value) {
    for (int b = 0; b < kBits; ++b) row[b] = (value >> b & 1) ? 0x00FFFFFFu : 0u;
}

class StatePart : public DemoPart {
public:
    StatePart(int index) : colour_(kColours[index]), hasEvent_(index == 1) { setName(kLabels[index]); }

    void init(Bitmap*) override {
        actions = new ActionTable;
        actions->setActionName(0, "flash");
        if (hasEvent_) actions->setAction(kEventOrder, kEventRow, 0);
    }
    void render(Bitmap* target, float t) override {
        // The fill must come first, as the state rows overwrite its start. They need a target at
        // least kBits wide and three rows high.
        std::fill_n(target->pixels, size_t(target->width) * size_t(target->height), colour_);
        writeRow(target->pixels, drawn_++);
        // Rounding matters: 0.04f times 1000 is just under 40 and would be cut to 39.
        writeRow(target->pixels + target->width, uint32_t(std::lround(double(t) * 1000.0)));
        writeRow(target->pixels + 2 * target->width, events_);
    }
    void onAction(int) override { ++events_; }

private:
    uint32_t colour_;
    bool hasEvent_;
    uint32_t drawn_ = 0;
    uint32_t events_ = 0;
};

XmModule module() {
    XmModule m;
    m.name = "capture test";
    m.channels = 1;
    // A row lasts 6 * 2.5 / 125 = 0.12 s, so the two 64-row patterns take 15.36 s and outlast the
    // 13 s show.
    m.tempo = 6;
    m.bpm = 125;
    m.orders = {0, 1};
    for (int p = 0; p < 2; ++p) {
        XmPattern pattern(64, 1);
        // A note on every 16th row, a different pitch per pattern, so the sound moves.
        for (int r = 0; r < 64; r += 16) {
            XmCell& c = pattern.at(r, 0);
            c.note = uint8_t(49 + 5 * p + r / 16);
            c.instrument = 1;
        }
        m.patterns.push_back(pattern);
    }
    XmSample s;
    s.name = "square";
    for (int i = 0; i < 64; ++i) s.data.push_back(int16_t(i < 32 ? 8000 : -8000));
    s.loop = XmLoop::Forward;
    s.loopStart = 0;
    s.loopLength = 64;
    XmInstrument instrument;
    instrument.name = "square";
    instrument.samples.push_back(s);
    m.instruments.push_back(instrument);
    return m;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is called first so that the file is closed even after a short write; it can also
    // report a failed flush.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

Demo* build() {
    Demo* demo = new Demo(512, 256, 32, 0);
    for (int i = 0; i < 3; ++i) demo->addPart(new StatePart(i));
    Transition* fade = new CrossFade;
    fade->duration = 4.0f;
    demo->addTransition(fade);  // the last two parts meet with a cut
    return demo;
}

std::string moduleBytes() {
    std::vector<uint8_t> bytes = writeXm(module());
    return std::string(bytes.begin(), bytes.end());
}

bool writeDataTree(const std::string& folder) {
    std::string script = "ZMV TIMESCRIPT\n3\n";
    double start = 0.0;
    for (double end : kEnds) {
        char line[64];
        std::snprintf(line, sizeof line, "%.2f\n%.2f\n", start, end);
        script += line;
        start = end;
    }
    ::mkdir((folder + "/music").c_str(), 0755);
    // The result of mkdir is not needed: an existing folder does no harm, and a missing one makes
    // the module's write fail.
    return writeFile(folder + "/gurka.tsc", script) &&
           writeFile(folder + "/music/demotune18.xm", moduleBytes());
}

uint32_t readRow(const uint32_t* row) {
    uint32_t v = 0;
    // The threshold lies midway between black and white, so a slightly changed pixel such as
    // 0x00F0F0F0 still reads as 1. The mask drops the top byte.
    for (int b = 0; b < kBits; ++b)
        if ((row[b] & 0x00FFFFFF) > 0x00808080) v |= 1u << b;
    return v;
}

}  // namespace testshow
