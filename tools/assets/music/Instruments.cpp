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
// drum-machine recipe. Naive squares alias, which on a cymbal only adds to the shimmer.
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

XmInstrument instrument(const char* name, XmSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    return ins;
}

XmSample kick() {
    Signal s(frames(0.5));
    Noise noise(0x4B1C);
    double phase = 0, click = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        // The pitch drops fast from a knock to a low boom: that sweep is the kick.
        const double hz = 44.0 + 120.0 * std::exp(-t / 0.03) + 220.0 * std::exp(-t / 0.004);
        phase += 2.0 * kPi * hz / kSampleRate;
        click += 0.35 * (noise.next() - click);
        const double body = std::sin(phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.26);
        s[i] = softClip(body + 0.4 * click * std::exp(-t / 0.003), 1.8);
    }
    fadeTail(s, 0.05);
    return oneShot("kick", s, 0.95);
}

XmSample snare() {
    Signal s(frames(0.35));
    Noise noise(0x5A4E);
    StateVariableFilter filter(1.1);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double tone = 0.6 * std::sin(2.0 * kPi * 180.0 * t) * std::exp(-t / 0.07) +
                            0.35 * std::sin(2.0 * kPi * 330.0 * t) * std::exp(-t / 0.04);
        filter.process(noise.next(), 3500.0);
        const double rattle = (0.6 * filter.high() + 0.5 * filter.band()) * std::exp(-t / 0.11);
        // Driven a little: a denser, fuller crack at the same peak.
        s[i] = softClip(tone * std::min(1.0, t / 0.0005) + rattle, 2.0);
    }
    fadeTail(s, 0.03);
    return oneShot("snare", s, 0.9);
}

// Hats and cymbals share one voice: noise and the metallic body, high-passed, decaying.
Signal cymbal(uint32_t seed, double seconds, double decay, double cutoffHz) {
    Signal s(frames(seconds));
    Noise noise(seed);
    StateVariableFilter filter(1.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        filter.process(0.6 * noise.next() + 0.5 * metallic(t), cutoffHz);
        s[i] = filter.high() * std::min(1.0, t / 0.001) * std::exp(-t / decay);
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
    return oneShot("sweep", s, 0.8);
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

// A pitched voice made of harmonics whose low-pass cutoff falls from bright to its resting
// value over `attack` seconds, then holds: from the loop on the wave repeats exactly.
struct VoiceRecipe {
    const char* name;
    int period;    // samples per cycle at the natural rate
    double topHz;  // harmonics above this are left out
    double restCutoffHz, attackCutoffHz, attack, resonance;
    double saw, pulse, pulseDuty, fundamentalBoost;
    int loopPeriods;
};

XmSample pitchedVoice(const VoiceRecipe& r) {
    const HarmonicOscillator osc(r.period);
    const int harmonics = osc.harmonicsBelow(r.topHz);
    // The loop starts on a whole period after the filter has settled.
    const size_t loopStart = (frames(r.attack) + size_t(r.period) - 1) / size_t(r.period) * size_t(r.period);
    const size_t loopLength = size_t(r.period) * size_t(r.loopPeriods);
    Signal s(loopStart + loopLength);
    std::vector<double> gains(static_cast<size_t>(harmonics));
    for (size_t i = 0; i < s.size(); ++i) {
        // Gains change slowly; recomputing them every 32 samples is inaudible and 32x cheaper.
        if (i % 32 == 0) {
            const double rest = std::max(0.0, 1.0 - timeAt(i) / r.attack);
            const double cutoff = r.restCutoffHz + r.attackCutoffHz * rest * rest * rest;
            for (int k = 1; k <= harmonics; ++k) {
                const double tone = r.saw * sawHarmonic(k) + r.pulse * pulseHarmonic(k, r.pulseDuty);
                gains[size_t(k - 1)] = tone * lowpassGain(k * osc.fundamental(), cutoff, r.resonance);
            }
            gains[0] += r.fundamentalBoost;
        }
        s[i] = osc.at((long long)i, gains);
    }
    normalise(s, 0.9);
    XmSample out;
    out.name = r.name;
    out.data = toPcm16(s);
    out.loop = XmLoop::Forward;
    out.loopStart = uint32_t(loopStart);
    out.loopLength = uint32_t(loopLength);
    tuneSample(out, osc.fundamental());
    return out;
}

XmSample pad() {
    // Three saws a hertz apart around middle C plus a quiet octave: whole-hertz partials all
    // repeat after one second, so the whole second loops without a seam while the voices beat.
    const HarmonicOscillator osc{int(kSampleRate)};
    struct Voice {
        int hz;
        double gain, wobblePhase;
    };
    const Voice voices[] = {{261, 1.0, 0.0}, {262, 1.0, 2.1}, {263, 1.0, 4.2}, {524, 0.35, 1.0}};
    struct Partial {
        int voice, hz;
        double gain;
    };
    std::vector<Partial> partials;
    for (int v = 0; v < 4; ++v)
        for (int k = 1; k * voices[v].hz < 9000; ++k)
            partials.push_back(
                {v, k * voices[v].hz,
                 voices[v].gain * sawHarmonic(k) * lowpassGain(k * voices[v].hz, 2000.0, 0.3)});
    Signal s(static_cast<size_t>(kSampleRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        // A 1 Hz swell per voice keeps the chord moving and still repeats every second.
        double wobble[4];
        for (int v = 0; v < 4; ++v) wobble[v] = 1.0 + 0.15 * std::sin(2.0 * kPi * t + voices[v].wobblePhase);
        double sum = 0;
        for (const Partial& p : partials) sum += wobble[p.voice] * p.gain * osc.partial(p.hz, (long long)i);
        s[i] = sum;
    }
    normalise(s, 0.85);
    XmSample out;
    out.name = "pad";
    out.data = toPcm16(s);
    out.loop = XmLoop::Forward;
    out.loopStart = 0;
    out.loopLength = uint32_t(s.size());
    tuneSample(out, 262.0);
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

std::vector<XmInstrument> makeInstruments() {
    std::vector<XmInstrument> bank;
    bank.push_back(placed(instrument("kick", kick()), 0x80));
    bank.push_back(placed(instrument("snare", snare()), 0x78));
    bank.push_back(placed(
        instrument("closed hat", oneShot("closed hat", cymbal(0xC105, 0.12, 0.018, 7000.0), 0.7)), 0xA0));
    bank.push_back(
        placed(instrument("open hat", oneShot("open hat", cymbal(0x0BE9, 0.6, 0.15, 7000.0), 0.7)), 0xA0));
    bank.push_back(
        placed(instrument("crash", oneShot("crash", cymbal(0xC4A5, 2.5, 0.7, 4500.0), 0.8)), 0x80));
    bank.push_back(placed(instrument("sweep", sweep()), 0x80));
    bank.push_back(placed(instrument("tom", tom()), 0x64));

    // A strong fundamental under a darker filter: the bass carries the low end of the mix.
    XmInstrument bass = instrument(
        "bass", pitchedVoice({"bass", 337, 9000.0, 380.0, 1400.0, 0.3, 0.6, 0.8, 0.2, 0.5, 1.1, 4}));
    bass.volumeEnvelope = envelope({{0, 64}, {4, 58}, {16, 50}}, 2);
    bass.fadeout = 0x0C00;
    bank.push_back(placed(bass, 0x80));

    XmInstrument padIns = instrument("pad", pad());
    padIns.volumeEnvelope = envelope({{0, 0}, {30, 64}}, 1);
    padIns.fadeout = 0x0180;
    bank.push_back(placed(padIns, 0x80));

    XmInstrument arp = instrument(
        "arp", pitchedVoice({"arp", 84, 12000.0, 1200.0, 6000.0, 0.25, 0.8, 0.0, 1.0, 0.3, 0.0, 8}));
    arp.volumeEnvelope = envelope({{0, 64}, {3, 48}, {10, 28}, {24, 12}, {48, 0}}, -1);
    arp.fadeout = 0x0800;
    bank.push_back(placed(arp, 0x5C));

    XmInstrument lead = instrument(
        "lead", pitchedVoice({"lead", 84, 11000.0, 2600.0, 3000.0, 0.15, 0.5, 0.7, 0.3, 0.5, 0.0, 16}));
    lead.volumeEnvelope = envelope({{0, 0}, {1, 64}, {8, 54}, {24, 48}}, 3);
    lead.fadeout = 0x0500;
    lead.vibratoType = 0;
    lead.vibratoSweep = 48;
    lead.vibratoDepth = 3;
    lead.vibratoRate = 10;
    bank.push_back(placed(lead, 0x74));

    // The echo: the same voice through a lower filter, so the repeat sits behind the line.
    XmInstrument echo = instrument(
        "echo", pitchedVoice({"echo", 84, 7000.0, 1300.0, 1200.0, 0.15, 0.4, 0.7, 0.3, 0.5, 0.2, 16}));
    echo.volumeEnvelope = lead.volumeEnvelope;
    echo.fadeout = 0x0500;
    bank.push_back(placed(echo, 0xAC));
    return bank;
}

}  // namespace music
