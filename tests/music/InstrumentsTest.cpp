#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "AudioFigures.h"
#include "ModuleAudio.h"
#include "assets/music/Instruments.h"
#include "assets/music/XmWriter.h"

namespace {

// The period (in frames) in [minLag, maxLag] at which the left channel best matches itself.
double strongestPeriod(const std::vector<int16_t>& stereo, size_t from, size_t frames, int minLag,
                       int maxLag) {
    double best = -1e300;
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double sum = 0, energy = 0;
        for (size_t i = from; i < from + frames; ++i) {
            const double a = stereo[i * 2], b = stereo[(i + size_t(lag)) * 2];
            sum += a * b;
            energy += b * b;
        }
        const double score = energy > 0 ? sum / std::sqrt(energy) : 0;
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return bestLag;
}

}  // namespace

// Every pitched instrument sounds the note it is given: the synthesiser's waveforms, the
// relative note and finetune worked out for them, and the linear frequency table agree.
TEST(Instruments, PitchedVoicesPlayInTune) {
    const std::vector<XmInstrument> bank = music::makeInstruments();
    ASSERT_EQ(bank.size(), size_t(music::kInstrumentCount));
    struct Case {
        uint8_t instrument, note;
        double hz;
    };
    // Notes count from C-0 = 1; A-4 (note 58) is 440 Hz.
    const Case cases[] = {
        {music::kBass, 34, 110.0},
        {music::kBass, 22, 55.0},                               // A-1, the bass's low end
        {music::kPad, 46, 220.0},
        {music::kArp, 58, 440.0},   {music::kLead, 70, 880.0},
        {music::kLead, 49, 261.63},                             // C-4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bank[c.instrument - 1].name + " note " + std::to_string(c.note));
        XmModule m;
        m.channels = 2;
        m.instruments = bank;
        m.patterns = {XmPattern(16, 2)};
        m.orders = {0};
        m.patterns[0].at(0, 0) = {c.note, c.instrument, 0x50, 0, 0};
        ModuleAudio audio(writeXm(m));
        audio.renderAll();
        // Half a second in: past every attack, well inside the held note.
        const double expectedLag = ModuleAudio::kRate / c.hz;
        const double lag = strongestPeriod(audio.samples(), size_t(ModuleAudio::kRate / 2), 4096,
                                           int(expectedLag * 0.8), int(expectedLag * 1.25) + 1);
        // One lag step is the resolution: about 1 % at 440 Hz.
        EXPECT_NEAR(ModuleAudio::kRate / lag, c.hz,
                    c.hz * 0.015 + ModuleAudio::kRate / (expectedLag * expectedLag));
    }
}

// Held notes keep moving: the looped voices loop over a third of a second or more (not a few
// waveform periods after one baked decay), and every loop joins without a click: the step
// across the loop's seam is no bigger than the largest step inside it.
TEST(Instruments, LongSeamlessLoops) {
    const std::vector<XmInstrument> bank = music::makeInstruments();
    const figures::Bank f = figures::measureBank(bank);
    EXPECT_GE(f.medianLoopSeconds, 0.25);
    EXPECT_GE(f.loops.size(), 5u);
    for (const XmInstrument& ins : bank) {
        const XmSample& s = ins.samples[0];
        if (s.loop == XmLoop::None) continue;
        SCOPED_TRACE(ins.name);
        int largest = 0;
        for (size_t i = s.loopStart + 1; i < s.loopStart + s.loopLength; ++i)
            largest = std::max(largest, std::abs(s.data[i] - s.data[i - 1]));
        const int seam = std::abs(s.data[s.loopStart] - s.data[s.loopStart + s.loopLength - 1]);
        EXPECT_LE(seam, largest);
        EXPECT_GE(double(s.loopLength) / 44100.0, 0.25);
    }
}

// The leads' loops move without pulsing: a held note's level, over windows of 25 ms across
// its loop, swings by at most 4 dB (a detune that beats the voices into silence would not).
TEST(Instruments, LeadLoopsHoldTheirLevel) {
    const std::vector<XmInstrument> bank = music::makeInstruments();
    for (uint8_t i : {music::kLead, music::kEcho, music::kBrightLead, music::kSoftLead}) {
        const XmSample& s = bank[i - 1].samples[0];
        SCOPED_TRACE(bank[i - 1].name);
        ASSERT_NE(s.loop, XmLoop::None);
        const size_t window = 44100 / 40;
        double quietest = 1e300, loudest = 0;
        for (size_t from = s.loopStart; from + window <= s.loopStart + s.loopLength; from += window / 2) {
            double energy = 0;
            for (size_t k = from; k < from + window; ++k) energy += double(s.data[k]) * s.data[k];
            quietest = std::min(quietest, energy);
            loudest = std::max(loudest, energy);
        }
        EXPECT_LE(10 * std::log10(loudest / std::max(quietest, 1.0)), 4.0);
    }
}

// The drums' spectra: a kick with a beater's click that is gone before the next beat, a
// snare that cracks in 1-4 kHz instead of hissing above 12 kHz, hats held to their band.
TEST(Instruments, DrumsSitInTheirBands) {
    const figures::Bank f = figures::measureBank(music::makeInstruments());
    EXPECT_GE(f.kickClickShare, 0.02) << "kick, 1-4 kHz";
    EXPECT_LE(f.kickTailSeconds, 0.4) << "kick, until 30 dB down";
    EXPECT_GE(f.snareCrackShare, 0.15) << "snare, 1-4 kHz";
    EXPECT_GE(f.snareBodyShare, 0.15) << "snare, 150-250 Hz";
    EXPECT_LE(f.snareTopShare, 0.25) << "snare, above 12 kHz";
    EXPECT_LE(f.closedHatTopShare, 0.05) << "closed hat, above 12 kHz";
    EXPECT_LE(f.openHatTopShare, 0.05) << "open hat, above 12 kHz";
    std::printf("%s", figures::report(f).c_str());
}

// No drum pushes the speaker off centre: every unpitched sample's mean is within a small
// fraction of its peak of zero (a lopsided clip that is not taken off again shows up here).
TEST(Instruments, DrumsCarryNoOffset) {
    const std::vector<XmInstrument> bank = music::makeInstruments();
    for (uint8_t i : {music::kKick, music::kSnare, music::kClosedHat, music::kOpenHat, music::kCrash, music::kTom,
                      music::kRide, music::kSweep, music::kShaker}) {
        const XmSample& s = bank[i - 1].samples[0];
        SCOPED_TRACE(bank[i - 1].name);
        double sum = 0;
        int peak = 1;
        for (int16_t v : s.data) {
            sum += v;
            peak = std::max(peak, std::abs(int(v)));
        }
        EXPECT_LE(std::abs(sum / double(s.data.size())) / peak, 0.005);
    }
}

// The tones' shapes: a bass led by its fundamental, the second harmonic close under it; a lead
// whose upper harmonics carry (the tenth no more than 22 dB down); an echo and a soft lead
// with a second harmonic of weight; and leads that are voices of their own, each pair
// differing by 6 dB or more in some harmonic.
TEST(Instruments, TonesHaveTheirShape) {
    const figures::Bank f = figures::measureBank(music::makeInstruments());
    std::map<std::string, std::vector<double>> h;
    for (const figures::Bank::Loop& l : f.loops) h[l.name] = l.harmonicDb;
    ASSERT_EQ(h["bass"].size(), 10u);
    EXPECT_EQ(h["bass"][0], 0.0) << "the bass's fundamental is its strongest harmonic";
    EXPECT_LT(h["bass"][1], -1.0);
    EXPECT_GT(h["bass"][1], -9.0);
    ASSERT_EQ(h["lead"].size(), 10u);
    EXPECT_GE(h["lead"][9], -22.0) << "the lead's tenth harmonic";
    // The leads are rich, like a resonant filtered saw: the lead's harmonics 2 to 8 and the
    // bright lead's 2 to 5 within 12 dB of the fundamental, which stays the strongest.
    ASSERT_EQ(h["bright lead"].size(), 10u);
    for (const auto& [voice, upTo] : {std::pair<const char*, size_t>{"lead", 8}, {"bright lead", 5}}) {
        EXPECT_EQ(h[voice][0], 0.0) << voice;
        for (size_t k = 1; k < upTo; ++k) EXPECT_GE(h[voice][k], -12.0) << voice << "'s harmonic " << k + 1;
    }
    // The quieter voices are not bare tones: their second harmonic is within 10 dB of the first.
    for (const char* voice : {"echo", "soft lead"}) {
        ASSERT_EQ(h[voice].size(), 10u) << voice;
        EXPECT_GE(h[voice][1], -10.0) << voice << "'s second harmonic";
    }
    const std::vector<std::string> leads = {"lead", "echo", "bright lead", "soft lead"};
    for (size_t a = 0; a < leads.size(); ++a)
        for (size_t b = a + 1; b < leads.size(); ++b) {
            double most = 0;
            for (size_t k = 0; k < 10; ++k) most = std::max(most, std::abs(h[leads[a]][k] - h[leads[b]][k]));
            EXPECT_GE(most, 6.0) << leads[a] << " and " << leads[b];
        }
}
