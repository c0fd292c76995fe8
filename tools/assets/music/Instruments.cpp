#include "assets/music/Instruments.h"

#include <algorithm>
#include <cmath>

#include "assets/music/Synth.h"

namespace music {
namespace {

constexpr double kMiddleC = 261.6255653005986;
constexpr double kTrackerC4Rate = 8363.0;  // the rate at which note 49 plays an untuned sample

size_t frames(double seconds) { return size_t(std::lround(seconds * kSampleRate)); }
double timeAt(size_t i) { return double(i) / kSampleRate; }

// A short linear fade over the last few milliseconds, so one-shot samples end on zero
// instead of a click.
void fadeTail(Signal& s, double seconds) {
    const size_t n = std::min(s.size(), frames(seconds));
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= double(i) / double(n);
}

// The metallic body of hats and cymbals: six square waves at inharmonic ratios, the classic
// drum-machine recipe. The band filters after it take away what the naive squares alias.
double metallic(double t) {
    static const double kHz[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double sum = 0;
    for (double f : kHz) sum += std::sin(2.0 * kPi * f * 1.7 * t) >= 0 ? 1.0 : -1.0;
    return sum / 6.0;
}

XmSample oneShot(const char* name, Signal s, double peak) {
    normalise(s, peak);
    XmSample out;
    out.name = name;
    out.data = toPcm16(s);
    tuneSample(out, kMiddleC);
    return out;
}

// Long one-shots with nothing above 10 kHz are kept at half the rate (half the bytes): every
// second sample after a steep low-pass, tuned so that C-4 still plays them at their own speed.
XmSample halfRateOneShot(const char* name, Signal s, double peak) {
    Biquad first(Biquad::LowPass, 10000.0, 0.54), second(Biquad::LowPass, 10000.0, 1.31);
    Signal half(s.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        const double v = second.process(first.process(s[i]));
        if (i % 2 == 0 && i / 2 < half.size()) half[i / 2] = v;
    }
    normalise(half, peak);
    XmSample out;
    out.name = name;
    out.data = toPcm16(half);
    tuneSample(out, 2.0 * kMiddleC);
    return out;
}

XmInstrument instrument(const char* name, XmSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    return ins;
}

XmSample kick() {
    Signal s(frames(0.36)), shape(s.size());
    Noise noise(0x4B1C);
    Biquad clickBand(Biquad::BandPass, 2200.0, 0.9);
    double phase = 0, clickPhase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        // The pitch drops fast from a knock to a low boom: that sweep is the kick.
        // The sweep is over within 30 ms and comes to rest at 55 Hz, the key's root.
        const double hz = 55.0 + 80.0 * std::exp(-t / 0.011) + 240.0 * std::exp(-t / 0.003);
        phase += 2.0 * kPi * hz / kSampleRate;
        // The boom holds for a moment, then dies away within a quarter of a second.
        const double env = std::min(1.0, t / 0.001) * (t < 0.03 ? 1.0 : std::exp(-(t - 0.03) / 0.065));
        const double body = std::sin(phase) * env;
        // The beater: a knock falling from 3 kHz to 1.2 kHz and a short band of noise around
        // 2 kHz, kept under the boom's peak so the boom keeps its level.
        clickPhase += 2.0 * kPi * (1200.0 + 1800.0 * std::exp(-t / 0.004)) / kSampleRate;
        const double click = (0.9 * std::sin(clickPhase) + 1.1 * clickBand.process(noise.next())) *
                             std::exp(-t / 0.015);
        // Driven, and lopsided (a bias before the clip, taken off after it, while the boom
        // sounds), so its second harmonic as well as its third gives it weight above 80 Hz.
        const double bias = 0.4 * env;
        s[i] = 3.0 * (softClip(2.5 * body + bias, 3.0) - softClip(bias, 3.0)) + click;
        shape[i] = env;
    }
    // The lopsided clip leaves an offset under the boom; it is taken off in the boom's own
    // shape, so the sample still starts and ends on zero and the speaker does not push.
    double sum = 0, weight = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += s[i];
        weight += shape[i];
    }
    for (size_t i = 0; i < s.size(); ++i) s[i] -= sum / weight * shape[i];
    fadeTail(s, 0.04);
    return oneShot("kick", s, 0.95);
}

XmSample snare() {
    Signal s(frames(0.3));
    Noise noise(0x5A4E);
    Biquad crack(Biquad::BandPass, 2300.0, 0.7), crackLow(Biquad::BandPass, 1300.0, 1.2);
    Biquad sizzleHigh(Biquad::HighPass, 4500.0, 0.7), sizzleLow(Biquad::LowPass, 9000.0, 0.7);
    Biquad top(Biquad::LowPass, 11000.0, 0.54), top2(Biquad::LowPass, 11000.0, 1.31);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        // The shell: two modes between 150 and 250 Hz with a small drop in pitch.
        const double drop = 1.0 + 0.15 * std::exp(-t / 0.01);
        const double body = 0.75 * std::sin(2.0 * kPi * 185.0 * drop * t) * std::exp(-t / 0.055) +
                            0.45 * std::sin(2.0 * kPi * 238.0 * drop * t) * std::exp(-t / 0.035);
        const double n = noise.next();
        // The crack is the wires' first burst in the 1-4 kHz band; a little sizzle above it.
        const double wires = (1.3 * crack.process(n) + 0.7 * crackLow.process(n)) * std::exp(-t / 0.075) +
                             0.15 * sizzleLow.process(sizzleHigh.process(n)) * std::exp(-t / 0.05);
        s[i] = top2.process(top.process(softClip(body * std::min(1.0, t / 0.0005) + wires, 1.6)));
    }
    fadeTail(s, 0.03);
    return oneShot("snare", s, 0.9);
}

// Hats and cymbals share one voice: noise and the metallic body, held between two band edges,
// decaying, with a little air over it: a faint band of noise from 12 to 18 kHz that dies
// faster than the body, so the top of the kit does not stop dead at the band's edge.
Signal cymbal(uint32_t seed, double seconds, double decay, double lowHz, double highHz, double air = 0.0) {
    Signal s(frames(seconds));
    Noise noise(seed);
    Biquad hp1(Biquad::HighPass, lowHz, 0.54), hp2(Biquad::HighPass, lowHz, 1.31);
    Biquad lp1(Biquad::LowPass, highHz, 0.54), lp2(Biquad::LowPass, highHz, 1.31);
    // A further pair an octave above the band's top, so nothing rings on up to the limit.
    Biquad lp3(Biquad::LowPass, std::min(highHz * 1.15, 14000.0), 0.54), lp4(Biquad::LowPass, std::min(highHz * 1.15, 14000.0), 1.31);
    Noise airNoise(seed ^ 0xA1Au);
    Biquad ah1(Biquad::HighPass, 12000.0, 0.54), ah2(Biquad::HighPass, 12000.0, 1.31);
    Biquad al1(Biquad::LowPass, 18000.0, 0.54), al2(Biquad::LowPass, 18000.0, 1.31);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double band = lp4.process(lp3.process(
            lp2.process(lp1.process(hp2.process(hp1.process(0.6 * noise.next() + 0.5 * metallic(t)))))));
        const double top = al2.process(al1.process(ah2.process(ah1.process(airNoise.next()))));
        s[i] = (band + air * top * std::exp(-t / decay)) * std::min(1.0, t / 0.001) * std::exp(-t / decay);
    }
    fadeTail(s, std::min(0.2, seconds / 4));
    return s;
}

XmSample sweep() {
    // A rising band of noise with a resonant peak, growing louder: the riser before a drop.
    const double seconds = 2.6;
    Signal s(frames(seconds));
    Noise noise(0x5EE9);
    StateVariableFilter filter(0.35);
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = timeAt(i) / seconds;
        filter.process(noise.next(), 250.0 * std::pow(7000.0 / 250.0, x));
        s[i] = filter.band() * std::pow(x, 1.5);
    }
    fadeTail(s, 0.03);
    return halfRateOneShot("sweep", s, 0.8);
}

// A shaker: a short band of noise between 4 and 9 kHz that swells in over a few milliseconds
// (the beads' throw) and is gone within a sixteenth.
XmSample shaker() {
    Signal s(frames(0.09));
    Noise noise(0x5A4C);
    Biquad hp1(Biquad::HighPass, 4000.0, 0.54), hp2(Biquad::HighPass, 4000.0, 1.31);
    Biquad lp1(Biquad::LowPass, 9000.0, 0.54), lp2(Biquad::LowPass, 9000.0, 1.31);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double env = std::min(1.0, t / 0.008) * std::exp(-std::max(0.0, t - 0.008) / 0.022);
        s[i] = lp2.process(lp1.process(hp2.process(hp1.process(noise.next())))) * env;
    }
    fadeTail(s, 0.02);
    return oneShot("shaker", s, 0.9);
}

XmSample tom() {
    Signal s(frames(0.45));
    Noise noise(0x7011);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        phase += 2.0 * kPi * 170.0 * (1.0 + 0.6 * std::exp(-t / 0.04)) / kSampleRate;
        s[i] = std::sin(phase) * std::exp(-t / 0.15) + 0.15 * noise.next() * std::exp(-t / 0.01);
    }
    fadeTail(s, 0.05);
    return oneShot("tom", s, 0.9);
}

// A pitched voice that keeps moving while it is held: its loop is long (a third of a second
// and more) and within it the pulse width and the filter cutoff swing once or twice, and two
// side voices detuned by a whole number of cycles per loop beat against the centre voice.
// Every partial makes whole cycles in the loop and every swing repeats with it, so the loop
// is seamless. Before the loop, the cutoff falls from bright to its resting swing.
struct VoiceRecipe {
    const char* name;
    double hz;  // fundamental wanted at the natural rate (it is rounded to whole cycles a loop)
    double loopSeconds, attack;
    double topHz;  // harmonics above this are left out
    double saw, pulse, duty, dutySwing, triangle;
    double cutoffHz, cutoffSwing;  // the cutoff swings by this factor either way...
    int cutoffCycles;              // ...this many times a loop
    double attackCutoffHz, resonance;
    int detune;  // cycles a loop the side voices run apart from the centre; 0: none
    double sideGain;
    double lowHarmonics;  // gain on harmonics 2 to 4
    double fundamental;   // added to the fundamental
    int tremoloCycles;
    double tremolo;
    double lowest = 1.0;  // a further gain on harmonics 2 and 3
    bool quadrature = false;  // the side voices kept a quarter cycle off the centre's (see below)
};

XmSample pitchedVoice(const VoiceRecipe& r) {
    // Gains are recomputed every 32 samples; loop and loop start on that grid keep the loop exact.
    const size_t loop = size_t(std::lround(r.loopSeconds * kSampleRate / 32.0)) * 32;
    const long long cycles = std::llround(r.hz * double(loop) / kSampleRate);
    const double f0 = double(cycles) * kSampleRate / double(loop);
    const size_t loopStart = (frames(r.attack) + 31) / 32 * 32;
    const LoopTable table(loop);
    const int harmonics = std::max(1, int(r.topHz / f0));
    struct Voice {
        long long cycles;
        double gain;
        long long phase;  // table steps; harmonic k is moved by k times this
    };
    std::vector<Voice> voices = {{cycles, 1.0, 0}};
    if (r.detune > 0) {
        // In quadrature the side voices start an eighth and three eighths of a cycle from the
        // centre: on the odd harmonics their sum stays a quarter cycle off the centre's, so the
        // beating widens the tone instead of cancelling it, and a held note does not pulse.
        const long long first = r.quadrature ? (long long)loop / 8 : (long long)loop / 3;
        const long long second = r.quadrature ? 3 * (long long)loop / 8 : 2 * (long long)loop / 3;
        voices.push_back({cycles - r.detune, r.sideGain, first});
        voices.push_back({cycles + r.detune, r.sideGain, second});
    }
    Signal s(loopStart + loop);
    std::vector<double> gains(size_t(harmonics) + 1);
    double amplitude = 1.0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i % 32 == 0) {
            const double lfo = 2.0 * kPi * double(i % loop) / double(loop);
            const double rest = std::max(0.0, 1.0 - timeAt(i) / r.attack);
            const double cutoff = r.cutoffHz * (1.0 + r.cutoffSwing * std::sin(r.cutoffCycles * lfo + 1.0)) +
                                  r.attackCutoffHz * rest * rest * rest;
            const double duty = r.duty + r.dutySwing * std::sin(lfo);
            for (int k = 1; k <= harmonics; ++k) {
                double tone = r.saw * sawHarmonic(k) + r.pulse * pulseHarmonic(k, duty);
                if (k % 2 == 1) tone += r.triangle * ((k / 2) % 2 ? -1.0 : 1.0) / double(k * k);
                if (k >= 2 && k <= 4) tone *= r.lowHarmonics;
                if (k == 2 || k == 3) tone *= r.lowest;
                if (k == 1) tone += r.fundamental;
                gains[size_t(k)] = tone * lowpassGain(k * f0, cutoff, r.resonance);
            }
            amplitude = 1.0 + r.tremolo * std::sin(r.tremoloCycles * lfo);
        }
        double sum = 0;
        for (const Voice& v : voices)
            for (int k = 1; k <= harmonics; ++k)
                sum += v.gain * gains[size_t(k)] * table.partial(k * v.cycles, (long long)i, k * v.phase % (long long)loop);
        s[i] = amplitude * sum;
    }
    // Without the beat's troughs the loop's level sits nearer its peak: a lower peak keeps the
    // voice as loud as it was.
    normalise(s, r.quadrature ? 0.78 : 0.9);
    XmSample out;
    out.name = r.name;
    out.data = toPcm16(s);
    out.loop = XmLoop::Forward;
    out.loopStart = uint32_t(loopStart);
    out.loopLength = uint32_t(loop);
    tuneSample(out, f0);
    return out;
}

XmEnvelope envelope(std::vector<XmEnvelopePoint> points, int sustain) {
    XmEnvelope e;
    e.points = std::move(points);
    e.sustainPoint = sustain;
    return e;
}

}  // namespace

void tuneSample(XmSample& sample, double fundamentalHz) {
    // Semitones between the pitch note 49 would give (8363 Hz playback) and middle C.
    const double shift = 12.0 * std::log2(kMiddleC * kSampleRate / (kTrackerC4Rate * fundamentalHz));
    const double whole = std::round(shift);
    sample.relativeNote = int8_t(whole);
    sample.finetune = int8_t(std::clamp(std::lround((shift - whole) * 128.0), -128L, 127L));
}

// Each sample carries the stereo place of the channel that plays it most, so those notes need
// no panning command of their own.
XmInstrument placed(XmInstrument ins, uint8_t panning) {
    for (XmSample& sample : ins.samples) sample.panning = panning;
    return ins;
}

XmEnvelope loopedEnvelope(std::vector<XmEnvelopePoint> points) {
    XmEnvelope e;
    e.loopStart = 0;
    e.loopEnd = int(points.size()) - 1;
    e.points = std::move(points);
    return e;
}

std::vector<XmInstrument> makeInstruments() {
    std::vector<XmInstrument> bank;
    bank.push_back(placed(instrument("kick", kick()), 0x80));
    bank.push_back(placed(instrument("snare", snare()), 0x78));
    bank.push_back(placed(
        instrument("closed hat", oneShot("closed hat", cymbal(0xC105, 0.12, 0.02, 6500.0, 11000.0, 0.12), 0.9)), 0xA0));
    bank.push_back(placed(
        instrument("open hat", oneShot("open hat", cymbal(0x0BE9, 0.5, 0.13, 6000.0, 10500.0, 0.12), 0.9)), 0xA0));
    bank.push_back(placed(
        instrument("crash", oneShot("crash", cymbal(0xC4A5, 2.5, 0.7, 3500.0, 12500.0, 0.12), 0.5)), 0x80));
    bank.push_back(placed(instrument("sweep", sweep()), 0x80));
    bank.push_back(placed(instrument("tom", tom()), 0x64));

    //                     name   hz     loop  att   top      saw  pul  duty swing tri  cut   swing n  attack res  det side  low  fund trem
    // The bass: a strong fundamental that leads, its second and third harmonics a little under
    // it so it is still heard in the body of the mix (80 to 320 Hz); the filter opens and
    // closes once a loop.
    XmInstrument bass = instrument(
        "bass", pitchedVoice({"bass", 110.0, 0.5, 0.05, 8000.0, 0.7, 0.6, 0.22, 0.08, 0.0, 2200.0, 0.35, 1,
                              3000.0, 0.4, 1, 0.3, 3.2, 1.4, 0, 0.0, 1.2}));
    bass.volumeEnvelope = envelope({{0, 64}, {4, 58}, {16, 50}}, 2);
    bass.fadeout = 0x0C00;
    bank.push_back(placed(bass, 0x80));

    // The pad: a saw over a slowly swinging pulse, its filter open to the upper harmonics and
    // breathing; two quiet side voices a cycle a loop apart beat gently against it, and it
    // drifts a little in the stereo picture.
    XmInstrument padIns = instrument(
        "pad", pitchedVoice({"pad", 262.0, 1.5, 0.1, 9000.0, 0.8, 0.5, 0.3, 0.1, 0.0, 1800.0, 0.25, 1, 0.0,
                             0.3, 1, 0.16, 1.0, 0.0, 2, 0.05}));
    // The richer voice would stand out at the old level: its envelope tops out lower.
    padIns.volumeEnvelope = envelope({{0, 0}, {30, 42}}, 1);
    padIns.panningEnvelope = loopedEnvelope({{0, 26}, {100, 38}, {200, 26}});
    padIns.fadeout = 0x0180;
    padIns.vibratoDepth = 1;
    padIns.vibratoRate = 4;
    bank.push_back(placed(padIns, 0x80));

    XmInstrument arp = instrument(
        "arp", pitchedVoice({"arp", 525.0, 0.35, 0.02, 12000.0, 0.3, 0.8, 0.25, 0.12, 0.0, 3500.0, 0.3, 1,
                             6000.0, 0.3, 1, 0.3, 1.0, 0.0, 0, 0.0}));
    arp.volumeEnvelope = envelope({{0, 64}, {3, 48}, {10, 28}, {24, 12}, {48, 0}}, -1);
    arp.fadeout = 0x0800;
    bank.push_back(placed(arp, 0x5C));

    // The lead: a resonant filtered saw over a narrow pulse, two side voices beating against it.
    // Its fundamental is held back and the filter's peak sits near the 5th to 8th harmonics, so
    // the 2nd to 8th stay within about 12 dB of the fundamental; the filter opens on each
    // attack. Built at E-5, the middle of the line, nothing above 9 kHz there.
    XmInstrument lead = instrument(
        "lead", pitchedVoice({"lead", 660.0, 0.45, 0.08, 9000.0, 1.0, 0.2, 0.2, 0.1, 0.0, 5500.0, 0.2, 1,
                              5000.0, 1.0, 1, 0.35, 1.0, -0.45, 0, 0.0, 1.0, true}));
    lead.volumeEnvelope = envelope({{0, 0}, {1, 64}, {8, 54}, {24, 48}}, 3);
    lead.fadeout = 0x0500;
    lead.vibratoType = 0;
    lead.vibratoSweep = 48;
    lead.vibratoDepth = 3;
    lead.vibratoRate = 10;
    bank.push_back(placed(lead, 0x74));

    // The echo: a narrow pulse over a saw (built at D-5) through a lower filter; it plays an
    // octave under the line, and its second and third harmonics keep it audible there, a voice
    // of its own rather than a blur beside the line.
    XmInstrument echo = instrument(
        "echo", pitchedVoice({"echo", 587.0, 0.3, 0.08, 8000.0, 0.5, 0.9, 0.35, 0.12, 0.0, 3200.0, 0.2, 1,
                              2000.0, 0.5, 1, 0.4, 0.9, 0.0, 0, 0.0, 1.0, true}));
    echo.volumeEnvelope = lead.volumeEnvelope;
    echo.fadeout = 0x0500;
    echo.vibratoSweep = lead.vibratoSweep;
    echo.vibratoDepth = lead.vibratoDepth;
    echo.vibratoRate = lead.vibratoRate;
    bank.push_back(placed(echo, 0xAC));

    // The second climax's lead: a narrow pulse whose width wavers, reedy and nasal where the
    // first lead is round, its low harmonics nearly as strong as the fundamental.
    XmInstrument bright = instrument(
        "bright lead", pitchedVoice({"bright lead", 440.0, 0.45, 0.06, 9000.0, 0.3, 1.0, 0.12, 0.04, 0.0, 6000.0,
                                     0.2, 2, 3000.0, 0.5, 2, 0.5, 1.0, 0.0, 0, 0.0, 1.0, true}));
    bright.volumeEnvelope = envelope({{0, 0}, {1, 64}, {6, 56}, {20, 50}}, 3);
    bright.fadeout = 0x0600;
    bright.vibratoSweep = 24;
    bright.vibratoDepth = 2;
    bright.vibratoRate = 12;
    bank.push_back(placed(bright, 0x74));

    // The greetings' lead: a triangle with a saw and a narrow pulse over it, its low harmonics
    // lifted so it is not a bare tone beside the echo; a slow swell and a late, slow vibrato,
    // like a flute; built at G-4.
    XmInstrument soft = instrument(
        "soft lead", pitchedVoice({"soft lead", 392.0, 0.4, 0.06, 8000.0, 0.5, 0.25, 0.35, 0.05, 0.7, 3000.0, 0.2,
                                   1, 2500.0, 0.4, 1, 0.25, 1.8, 0.0, 2, 0.12, 1.0, true}));
    soft.volumeEnvelope = envelope({{0, 0}, {4, 58}, {12, 64}, {30, 56}}, 3);
    soft.fadeout = 0x0400;
    soft.vibratoSweep = 80;
    soft.vibratoDepth = 2;
    soft.vibratoRate = 8;
    bank.push_back(placed(soft, 0x74));
    // The ride: the hats' voice, lower and longer, so it washes under the beat instead of
    // ticking on it.
    bank.push_back(placed(
        instrument("ride", oneShot("ride", cymbal(0x51DE, 1.2, 0.35, 3000.0, 8500.0), 0.38)), 0xA0));
    bank.push_back(placed(instrument("shaker", shaker()), 0x64));
    return bank;
}

}  // namespace music
