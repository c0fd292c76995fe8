#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "core/MathConstants.h"

// The building blocks of every sample in the soundtrack. All sound is made at 44.1 kHz as
// doubles in [-1, 1] and quantised once at the end, so the generators compose freely.
namespace music {

constexpr double kSampleRate = 44100.0;

using Signal = std::vector<double>;

// White noise in [-1, 1) from a fixed seed: the same sequence on every run and machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x1234567u) {}
    double next() {
        // xorshift32: full period over the non-zero states, no multiplications.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) * (2.0 / 4294967296.0) - 1.0;
    }

private:
    uint32_t state_;
};

// Chamberlin state-variable filter: one structure gives the low-, band- and high-pass
// outputs, and its cutoff can move every sample (sweeps). Stable for cutoffs below about
// a sixth of the sample rate, which is all the drums and effects need.
class StateVariableFilter {
public:
    // damping 2 = no resonance, smaller = a sharper peak at the cutoff.
    explicit StateVariableFilter(double damping) : damping_(damping) {}
    void process(double input, double cutoffHz);
    double low() const { return low_; }
    double band() const { return band_; }
    double high() const { return high_; }

private:
    double damping_;
    double low_ = 0, band_ = 0, high_ = 0;
};

// Band-limited periodic waveforms built from harmonics, so a loop of whole periods is
// seamless and nothing aliases however the tracker pitches the sample.
// The period is a whole number of samples: the fundamental is kSampleRate / period, and a
// sine table of one period gives every harmonic exactly.
class HarmonicOscillator {
public:
    explicit HarmonicOscillator(int period);
    int period() const { return period_; }
    double fundamental() const { return kSampleRate / period_; }
    // How many harmonics stay below maxHz.
    int harmonicsBelow(double maxHz) const;
    // Sum over k >= 1 of gains[k - 1] * sin(2 pi k n / period), at sample index n (n >= 0).
    double at(long long n, const std::vector<double>& gains) const;
    // sin(2 pi m n / period) for any whole partial number m: with period = kSampleRate
    // samples (one second) every whole-hertz frequency is a partial, which is how the pad
    // layers detuned voices that all repeat after exactly one second.
    double partial(long long m, long long n) const {
        return table_[size_t((m % period_) * (n % period_) % period_)];
    }

private:
    int period_;
    std::vector<double> table_;
};

// Amplitude of harmonic k of a sawtooth (1/k) and a pulse of the given duty (0..1).
double sawHarmonic(int k);
double pulseHarmonic(int k, double duty);

// Two-pole low-pass magnitude at frequency f for cutoff fc with a resonant bump of the given
// height near fc: shapes harmonics the way an analogue filter would, without its state.
double lowpassGain(double f, double fc, double resonance);

// Gentle saturation that keeps unity slope at zero: rounds off kick and bass peaks.
double softClip(double x, double drive);

// Scales the signal so its largest magnitude is peak.
void normalise(Signal& s, double peak);

// Quantises to 16 bits with rounding and clamping.
std::vector<int16_t> toPcm16(const Signal& s);

}  // namespace music
