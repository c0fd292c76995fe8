#include <gtest/gtest.h>

#include <cmath>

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
