#include "assets/music/Synth.h"

#include <algorithm>
#include <cmath>

namespace music {

void StateVariableFilter::process(double input, double cutoffHz) {
    const double f = 2.0 * std::sin(kPi * std::min(cutoffHz, kSampleRate / 6.0) / kSampleRate);
    low_ += f * band_;
    high_ = input - low_ - damping_ * band_;
    band_ += f * high_;
}

HarmonicOscillator::HarmonicOscillator(int period) : period_(period), table_(size_t(period)) {
    for (int i = 0; i < period; ++i) table_[size_t(i)] = std::sin(2.0 * kPi * i / period);
}

int HarmonicOscillator::harmonicsBelow(double maxHz) const { return std::max(1, int(maxHz / fundamental())); }

double HarmonicOscillator::at(long long n, const std::vector<double>& gains) const {
    // Walk the phase index by n per harmonic instead of multiplying: k * n mod period.
    const long long step = n % period_;
    long long index = 0;
    double sum = 0;
    for (double g : gains) {
        index += step;
        if (index >= period_) index -= period_;
        sum += g * table_[size_t(index)];
    }
    return sum;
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
    const double bump = resonance * std::exp(-8.0 * (x - 1.0) * (x - 1.0));
    return base * (1.0 + bump);
}

double softClip(double x, double drive) { return std::tanh(drive * x) / drive; }

void normalise(Signal& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    const double g = peak / m;
    for (double& v : s) v *= g;
}

std::vector<int16_t> toPcm16(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double v = std::round(s[i] * 32767.0);
        out[i] = int16_t(std::clamp(v, -32767.0, 32767.0));
    }
    return out;
}

}  // namespace music
