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

// Second-order sections of the RBJ cookbook (direct form I): steep band limits at any
// frequency below half the sample rate, for the drums and cymbals.
class Biquad {
public:
    enum Type { LowPass, HighPass, BandPass };
    Biquad(Type type, double hz, double q);
    double process(double x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One sine period spread over a loop of `length` samples: partial(c, n) is a sine that makes
// exactly c whole cycles in the loop, at sample n. Every partial of a tone built this way
// repeats after the loop, so the loop is seamless however its partials are detuned against
// each other or swell, as long as the swells also repeat with the loop.
class LoopTable {
public:
    explicit LoopTable(size_t length);
    size_t length() const { return table_.size(); }
    double partial(long long cycles, long long n) const {
        const long long l = (long long)table_.size();
        return table_[size_t((cycles % l) * (n % l) % l)];
    }
    // The same with the phase moved on by offset table steps (length / 4 is a quarter cycle).
    double partial(long long cycles, long long n, long long offset) const {
        const long long l = (long long)table_.size();
        return table_[size_t(((cycles % l) * (n % l) + offset) % l)];
    }

private:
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
