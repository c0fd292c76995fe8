#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Measures on rendered stereo int16 audio (interleaved L, R) at 44.1 kHz.
namespace loudness {

struct Programme {
    double integratedLufs;  // BS.1770 / EBU R128 gated loudness
    double truePeakDbtp;    // oversampled peak of the louder channel
};
// Through libebur128. Returns false when the library cannot measure.
bool measure(const std::vector<int16_t>& stereo, int rate, Programme& out);

// The mono mix (L + R) / 2 as doubles in -1..1, filtered by a fourth-order Butterworth
// low-pass or high-pass at cutoffHz; cutoffHz <= 0 leaves it unfiltered.
enum class Filter { None, LowPass, HighPass };
std::vector<double> mono(const std::vector<int16_t>& stereo, int rate, Filter filter, double cutoffHz);

double energy(const std::vector<double>& x, size_t from, size_t to);
// RMS in dB over [from, to).
double rmsDb(const std::vector<double>& x, size_t from, size_t to);

}  // namespace loudness
