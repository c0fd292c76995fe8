#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ModuleAudio.h"
#include "assets/music/XmWriter.h"

namespace {

// A 1 kHz sine of `seconds`, at 44.1 kHz, as the synthesiser would hand it over.
XmSample sine(double seconds, XmLoop loop) {
    XmSample s;
    s.name = "sine";
    const size_t n = size_t(seconds * 44100);
    for (size_t i = 0; i < n; ++i)
        s.data.push_back(int16_t(std::lround(20000 * std::sin(2 * M_PI * 1000.0 * double(i) / 44100.0))));
    s.loop = loop;
    if (loop != XmLoop::None) {
        s.loopStart = 0;
        s.loopLength = uint32_t(n);
    }
    s.relativeNote = 29;  // about 44.1 kHz playback on C-4
    return s;
}

XmInstrument instrument(const char* name, XmSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    return ins;
}

// Two channels, three patterns (the middle one empty), orders 0 1 2 1, three instruments (the
// middle one without samples, so its short header must not shift the next): the shape every
// field of the format is exercised by.
XmModule smallModule() {
    XmModule m;
    m.name = "small";
    m.channels = 2;
    m.patterns = {XmPattern(16, 2), XmPattern(8, 2), XmPattern(32, 2)};
    m.orders = {0, 1, 2, 1};
    m.instruments.push_back(instrument("forward", sine(0.05, XmLoop::Forward)));
    m.instruments.push_back(XmInstrument{});
    m.instruments.back().name = "silent";
    m.instruments.push_back(instrument("pingpong", sine(0.05, XmLoop::PingPong)));
    m.patterns[0].at(0, 0) = {49, 1, 0x50, 0, 0};
    m.patterns[0].at(4, 1) = {61, 3, 0x30, 0x08, 0x40};
    m.patterns[2].at(0, 0) = {37, 3, 0, 0, 0};
    m.patterns[2].at(31, 0).note = kXmKeyOff;
    return m;
}

// One note held on one channel for a whole 64-row pattern (7.68 s).
XmModule heldNote(XmInstrument ins) {
    XmModule m;
    m.channels = 2;
    m.patterns = {XmPattern(64, 2)};
    m.orders = {0};
    m.instruments.push_back(std::move(ins));
    m.patterns[0].at(0, 0) = {49, 1, 0x50, 0, 0};
    return m;
}

size_t secondsToFrames(double s) { return size_t(s * ModuleAudio::kRate); }

}  // namespace

TEST(XmWriter, LibopenmptReadsTheLayout) {
    ModuleAudio audio(writeXm(smallModule()));
    const ModuleRenderer& mod = audio.module();
    EXPECT_EQ(mod.channels(), 2);
    ASSERT_EQ(mod.orders(), 4);
    EXPECT_EQ(mod.orderPattern(0), 0);
    EXPECT_EQ(mod.orderPattern(3), 1);
    ASSERT_EQ(mod.patterns(), 3);
    EXPECT_EQ(mod.patternRows(0), 16);
    EXPECT_EQ(mod.patternRows(1), 8);
    EXPECT_EQ(mod.patternRows(2), 32);
    ASSERT_EQ(mod.instruments(), 3);
    EXPECT_EQ(mod.instrumentNames()[1], "silent");
    EXPECT_EQ(mod.instrumentNames()[2], "pingpong");
    EXPECT_EQ(mod.samples(), 2);
    EXPECT_EQ(mod.formatType(), "xm");

    // Cells come back as written. libopenmpt names notes an octave higher (XM note n is its
    // n + 12) and stores the volume column as its value (0x30 -> 32).
    EXPECT_EQ(mod.cell(0, 0, 0).note, 49 + 12);
    EXPECT_EQ(mod.cell(0, 4, 1).note, 61 + 12);
    EXPECT_EQ(mod.cell(0, 4, 1).instrument, 3);
    EXPECT_EQ(mod.cell(0, 4, 1).volume, 32);
    EXPECT_EQ(mod.cell(0, 4, 1).parameter, 0x40);
    EXPECT_EQ(mod.cell(2, 0, 0).note, 37 + 12);
    EXPECT_EQ(mod.cell(2, 31, 0).note, 255);  // libopenmpt's key off

    // 16 + 8 + 32 + 8 rows at 0.12 s.
    EXPECT_NEAR(mod.durationSeconds(), 64 * 0.12, 1e-6);
    EXPECT_TRUE(audio.log().empty()) << audio.log();
    audio.renderAll();
    EXPECT_GT(audio.peak(0, audio.frames()), 1000);
}

TEST(XmWriter, EmptyPatternIsStoredWithoutData) {
    const std::vector<uint8_t> bytes = writeXm(smallModule());
    ASSERT_GT(bytes.size(), 336u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[58] | bytes[59] << 8, 0x0104);
    EXPECT_EQ(bytes[60] | bytes[61] << 8, 276);
    // Pattern 0 starts at 336: header length 9, packing 0, 16 rows, then its packed size.
    const size_t p0 = 336;
    const size_t size0 = size_t(bytes[p0 + 7] | bytes[p0 + 8] << 8);
    // 32 cells, two with data: 30 lone flag bytes + (1 + 3) + (1 + 5).
    EXPECT_EQ(size0, 30u + 4u + 6u);
    const size_t p1 = p0 + 9 + size0;
    EXPECT_EQ(bytes[p1] | bytes[p1 + 1] << 8, 9);
    EXPECT_EQ(bytes[p1 + 5] | bytes[p1 + 6] << 8, 8);  // rows
    EXPECT_EQ(bytes[p1 + 7] | bytes[p1 + 8] << 8, 0);  // no packed data
}

// A 50 ms sample held for 7.68 s sounds to the end only if it loops; either loop kind does.
TEST(XmWriter, LoopsKeepAShortSampleSounding) {
    struct Case {
        XmLoop loop;
        bool soundsLate;
    };
    for (const Case& c :
         {Case{XmLoop::None, false}, Case{XmLoop::Forward, true}, Case{XmLoop::PingPong, true}}) {
        SCOPED_TRACE(int(c.loop));
        ModuleAudio audio(writeXm(heldNote(instrument("held", sine(0.05, c.loop)))));
        audio.renderAll();
        EXPECT_GT(audio.peak(0, secondsToFrames(0.04)), 3000);
        const int late = audio.peak(secondsToFrames(6.0), secondsToFrames(7.0));
        if (c.soundsLate) EXPECT_GT(late, 3000);
        else EXPECT_EQ(late, 0);
    }
}

// A constant sample plays back as a constant: the writer's delta coding and libopenmpt's
// decoding agree (raw values read as deltas would ramp and wrap instead). A first value far
// from the rest makes the first delta wrap around 16 bits; the level after it must not move.
TEST(XmWriter, DeltaCodedSamplesDecodeToTheWrittenValues) {
    auto steadyLevel = [](int16_t firstValue) {
        XmSample dc = sine(0.1, XmLoop::Forward);
        std::fill(dc.data.begin(), dc.data.end(), int16_t(-12000));
        dc.data[0] = firstValue;
        dc.loopStart = 1;
        dc.loopLength = uint32_t(dc.data.size() - 1);
        ModuleAudio audio(writeXm(heldNote(instrument("dc", dc))));
        audio.renderAll();
        const auto& s = audio.samples();
        const size_t from = secondsToFrames(1.0), to = secondsToFrames(2.0);
        const int level = s[from * 2];
        int drift = 0;
        for (size_t i = from * 2; i < to * 2; ++i) drift = std::max(drift, std::abs(s[i] - level));
        // libopenmpt's mixer lets a constant drift by a few units a second; a ramp moves by thousands.
        EXPECT_LT(drift, 40);
        return level;
    };
    const int plain = steadyLevel(-12000);
    EXPECT_LT(plain, -1000);
    EXPECT_NEAR(steadyLevel(30000), plain, 40);
}

// With a sustained volume envelope the note holds until its key off, then fades to silence.
TEST(XmWriter, KeyOffReleasesTheVolumeEnvelope) {
    XmInstrument ins = instrument("enveloped", sine(0.05, XmLoop::Forward));
    ins.volumeEnvelope.points = {{0, 64}, {10, 48}};
    ins.volumeEnvelope.sustainPoint = 1;
    ins.fadeout = 0x1000;
    XmModule m = heldNote(ins);
    m.patterns[0].at(16, 0).note = kXmKeyOff;  // at 1.92 s
    ModuleAudio audio(writeXm(m));
    audio.renderAll();
    EXPECT_GT(audio.peak(secondsToFrames(1.5), secondsToFrames(1.9)), 1000);
    EXPECT_EQ(audio.peak(secondsToFrames(3.5), secondsToFrames(7.0)), 0);
}

// A looping panning envelope swings the note from one side to the other and back.
TEST(XmWriter, PanningEnvelopeMovesTheNote) {
    XmInstrument ins = instrument("swinging", sine(0.05, XmLoop::Forward));
    ins.volumeEnvelope.points = {{0, 64}};
    ins.panningEnvelope.points = {{0, 0}, {50, 64}, {100, 0}};
    ins.panningEnvelope.loopStart = 0;
    ins.panningEnvelope.loopEnd = 2;
    ModuleAudio audio(writeXm(heldNote(ins)));
    audio.renderAll();
    // Ticks are 20 ms: hard left at 0 s and 2 s, hard right at 1 s and 3 s.
    auto rightShare = [&](double seconds) {
        double l = 0, r = 0;
        for (size_t i = secondsToFrames(seconds); i < secondsToFrames(seconds + 0.04); ++i) {
            l += std::abs(audio.samples()[2 * i]);
            r += std::abs(audio.samples()[2 * i + 1]);
        }
        return r / (l + r);
    };
    for (double left : {0.0, 2.0}) EXPECT_LT(rightShare(left), 0.2) << left;
    for (double right : {0.98, 2.98}) EXPECT_GT(rightShare(right), 0.8) << right;
}

TEST(XmWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* expected;
        void (*spoil)(XmModule&);
    };
    const Case cases[] = {
        {"order 1 names missing pattern 7", [](XmModule& m) { m.orders[1] = 7; }},
        {"pattern 2 row 3 channel 1: note 98", [](XmModule& m) { m.patterns[2].at(3, 1).note = 98; }},
        {"instrument 4 does not exist", [](XmModule& m) { m.patterns[0].at(1, 0).instrument = 4; }},
        {"pattern 1: row count 300", [](XmModule& m) { m.patterns[1] = XmPattern(300, 2); }},
        {"pattern 0: has 3 channels", [](XmModule& m) { m.patterns[0] = XmPattern(16, 3); }},
        {"loop runs past the sample's end", [](XmModule& m) { m.instruments[0].samples[0].loopLength += 1; }},
        {"more than 12 envelope points",
         [](XmModule& m) {
             for (uint16_t t = 0; t < 13; ++t) m.instruments[2].volumeEnvelope.points.push_back({t, 32});
         }},
        {"envelope ticks not increasing",
         [](XmModule& m) {
             m.instruments[2].volumeEnvelope.points = {{0, 64}, {0, 10}};
         }},
        {"panning: envelope must start at tick 0",
         [](XmModule& m) { m.instruments[0].panningEnvelope.points = {{3, 32}}; }},
        {"song length 0", [](XmModule& m) { m.orders.clear(); }},
        {"volume-column byte 88", [](XmModule& m) { m.patterns[0].at(2, 0).volume = 88; }},
    };
    for (const Case& c : cases) {
        XmModule m = smallModule();
        c.spoil(m);
        try {
            writeXm(m);
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const XmFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}
