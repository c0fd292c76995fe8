/*
 * Supplies the arithmetic for building sounds: two recursive filters, a sine table, harmonic
 * weights, and the final scaling and quantising. The filters keep state between calls, so each
 * signal needs its own object, fed in sample order. The weight functions and softClip hold no
 * state. Scale with normalise before toPcm16, which flattens whatever exceeds full scale.
 */
#include "assets/music/Synth.h"

#include <algorithm>
#include <cmath>

namespace music {

void StateVariableFilter::process(double input, double cutoffHz) {
    // The cap at 7350 Hz holds f to at most 2 sin(pi/6) = 1.
    const double f = 2.0 * std::sin(kPi * std::min(cutoffHz, kSampleRate / 6.0) / kSampleRate);
    // Order matters: low_ takes the previous band_, high_ the new low_, and band_ is updated last.
    low_ += f * band_;
    high_ = input - low_ - damping_ * band_;
    band_ += f * high_;
}

Biquad::Biquad(Type type, double hz, double q) {
    // Staying under half the sample rate keeps sin(w), and so alpha, positive; q must be non-zero.
    const double w = 2.0 * kPi * std::min(hz, 0.49 * kSampleRate) / kSampleRate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    switch (type) {
        case LowPass: b0_ = (1.0 - cw) / 2.0; b1_ = 1.0 - cw; b2_ = b0_; break;
        case HighPass: b0_ = (1.0 + cw) / 2.0; b1_ = -(1.0 + cw); b2_ = b0_; break;
        case BandPass: b0_ = alpha; b1_ = 0; b2_ = -alpha; break;  // 0 dB at the centre
    }
    // Dividing by a0 here spares process() that division on every sample.
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha) / a0;
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

LoopTable::LoopTable(size_t length) : table_(length) {
    for (size_t i = 0; i < length; ++i) table_[i] = std::sin(2.0 * kPi * double(i) / double(length));
}

double sawHarmonic(int k) { return 1.0 / k; }

double pulseHarmonic(int k, double duty) {
    // Fourier series of a pulse: amplitude (2 / (k pi)) sin(k pi duty). The phase of each
    // harmonic is left out: the ear hears the spectrum, not the wave's shape.
    return 2.0 / (k * kPi) * std::sin(k * kPi * duty);
}

double lowpassGain(double f, double fc, double resonance) {
    const double x = f / fc;
    const double base = 1.0 / std::sqrt(1.0 + x * x * x * x);
    // At f = fc the gain is 0.707 * (1 + resonance).
    const double bump = resonance * std::exp(-8.0 * (x - 1.0) * (x - 1.0));
    return base * (1.0 + bump);
}

// Output stays within 1 / drive, so drive 2 limits it to 0.5; drive must not be zero.
double softClip(double x, double drive) { return std::tanh(drive * x) / drive; }

void normalise(Signal& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    // An empty or silent signal is left as it is, avoiding a division by zero.
    if (m <= 0) return;
    const double g = peak / m;
    for (double& v : s) v *= g;
}

std::vector<int16_t> toPcm16(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double v = std::round(s[i] * 32767.0);
        // The limits are symmetric, so -32768 is never produced.
        out[i] = int16_t(std::clamp(v, -32767.0, 32767.0));
    }
    return out;
}

}  // namespace music
