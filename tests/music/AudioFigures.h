#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/music/XmModule.h"

// The figures the soundtrack is judged by, measured on rendered stereo int16 audio at 44.1 kHz
// (the show's own WAV or a render of the module) and on the instrument bank. The tests assert
// them and tools/audio-figures prints them for any render.
namespace figures {

// Share of the signal's energy between lo and hi Hz, in dB of the energy from 20 Hz up,
// from an averaged Hann-windowed power spectrum of the mono mix.
struct Spectrum {
    std::vector<double> power;  // per FFT bin
    double binHz = 0;
    double bandDb(double lo, double hi) const;
    double bandShare(double lo, double hi) const;  // 0..1
};
Spectrum spectrum(const std::vector<double>& mono, size_t from = 0, size_t to = size_t(-1));
std::vector<double> monoOf(const std::vector<int16_t>& stereo);
std::vector<double> monoOf(const std::vector<int16_t>& pcm16, bool stereo);

// EBU R128 short-term loudness (3 s window) every 0.1 s; value i covers the 3 s ending at
// (i + 1) * 0.1 s. Silence reads as -70 LUFS.
std::vector<double> shortTermLoudness(const std::vector<int16_t>& stereo);

// The spread (95th minus 10th percentile) of the short-term loudness over windows lying wholly
// inside [fromSeconds, toSeconds).
double loudnessSpread(const std::vector<double>& shortTerm, double fromSeconds, double toSeconds);

// The level jump at a moment: RMS of the 60 ms after minus the 60 ms before, in dB.
double levelJump(const std::vector<double>& mono, double seconds);

double median(std::vector<double> v);

// Everything the soundtrack is judged by, on one render.
struct Programme {
    double integratedLufs = 0, truePeakDbtp = 0;
    std::vector<double> octaveDb;  // 20-40, 40-80, ... 10240-20480 Hz, in dB of the total
    double band80Db = 0, band160Db = 0, band10kDb = 0;
    double under80Db = 0, low80to250Db = 0, mid250to1kDb = 0;  // the mix's weight: low, body, middle
    struct Section {
        std::string name;
        double fromSeconds, toSeconds, spread;
    };
    std::vector<Section> sections;
    double medianSpread = 0;  // over sections longer than 20 s
    struct Jump {
        int order, row;
        std::string what;  // the event's action, or "order start"
        double db;
    };
    std::vector<Jump> eventJumps, plainOrderJumps;
    double medianEventJump = 0, medianPlainOrderJump = 0;
    double partBoundaryJump = 0;  // into the greetings, 130.56 s
    std::vector<double> orderDb;  // each pattern's RMS level, dBFS
    // Over the patterns between the first and the last (the title's opening and the last
    // chord's fade aside): the quietest and the loudest.
    double quietestOrderDb = 0, loudestOrderDb = 0;
};
Programme measureProgramme(const std::vector<int16_t>& stereo);

// The bank's own figures: loops of the pitched instruments, the drums' spectra.
struct Bank {
    struct Loop {
        std::string name;
        double seconds;
        // Harmonics 1 to 10 of the looped tone, in dB under the strongest of them.
        std::vector<double> harmonicDb;
    };
    std::vector<Loop> loops;
    double medianLoopSeconds = 0;
    double kickLowShare = 0, kickClickShare = 0;  // below 100 Hz, 1-4 kHz
    double kickTailDb = 0;       // level 0.48 s in (the next beat) below its peak
    double kickTailSeconds = 0;  // until the level stays 30 dB under its peak
    double snareBodyShare = 0, snareCrackShare = 0, snareTopShare = 0;  // 150-250, 1-4 k, > 12 kHz
    double closedHatTopShare = 0, openHatTopShare = 0, hatBandShare = 0;  // > 12 kHz; 6-10 kHz
};
Bank measureBank(const std::vector<XmInstrument>& bank);

std::string report(const Programme& p);
std::string report(const Bank& b);

}  // namespace figures
