/*
 * Measures rendered audio in two ways: programme loudness and true peak through libebur128, and
 * plain energy or RMS over a range of a mono mix. The mix can first run through two chained
 * second-order filters, which lets a test look at one part of the spectrum. Silence and empty
 * ranges read as -200 dB in the decibel figures computed here.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace loudness {

// Each step runs only if the ones before it succeeded, while the state is destroyed either way. On
// false, out must not be relied on, since the peak may be written without a loudness.
bool measure(const std::vector<int16_t>& stereo, int rate, Programme& out) {
    ebur128_state* st = ebur128_init(2, unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!st) return false;
    bool ok = ebur128_add_frames_short(st, stereo.data(), stereo.size() / 2) == EBUR128_SUCCESS;
    double peak = 0;
    for (unsigned c = 0; c < 2 && ok; ++c) {
        double p = 0;
        ok = ebur128_true_peak(st, c, &p) == EBUR128_SUCCESS;
        peak = std::max(peak, p);
    }
    ok = ok && ebur128_loudness_global(st, &out.integratedLufs) == EBUR128_SUCCESS;
    // A peak of 1.0 gives 0 dB and 0.5 about -6.02; zero has no logarithm, so it takes the floor.
    out.truePeakDbtp = peak > 0 ? 20.0 * std::log10(peak) : -200.0;
    ebur128_destroy(&st);
    return ok;
}

namespace {

// One second-order section of the RBJ cookbook, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    Biquad(Filter f, double cutoff, double rate, double q) {
        const double w = 2.0 * M_PI * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double k = f == Filter::LowPass ? (1.0 - cw) / 2.0 : (1.0 + cw) / 2.0;
        b0 = k / a0;
        // The sign decides the response: with -2k the three b terms sum to zero, so a high-pass
        // blocks a constant input.
        b1 = (f == Filter::LowPass ? 2.0 * k : -2.0 * k) / a0;
        b2 = k / a0;
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }
    // Keeps the last two inputs and outputs, so samples must arrive in order and each signal needs
    // its own object.
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

std::vector<double> mono(const std::vector<int16_t>& stereo, int rate, Filter filter, double cutoffHz) {
    std::vector<double> x(stereo.size() / 2);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (double(stereo[2 * i]) + double(stereo[2 * i + 1])) / 65536.0;
    if (filter == Filter::None || cutoffHz <= 0) return x;
    // Two sections with the Butterworth Qs make the fourth-order response.
    Biquad first(filter, cutoffHz, rate, 0.5411961), second(filter, cutoffHz, rate, 1.3065630);
    for (double& v : x) v = second(first(v));
    return x;
}

double energy(const std::vector<double>& x, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) e += x[i] * x[i];
    return e;
}

double rmsDb(const std::vector<double>& x, size_t from, size_t to) {
    // Clamped before the division, so the mean counts only samples that exist.
    to = std::min(to, x.size());
    if (to <= from) return -200.0;
    const double ms = energy(x, from, to) / double(to - from);
    return ms > 0 ? 10.0 * std::log10(ms) : -200.0;
}

}  // namespace loudness
