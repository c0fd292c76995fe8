/*
 * Turns rendered 16-bit audio and the instrument bank into level, loudness and spectrum figures,
 * and formats those figures as text. measureProgramme mixes the stereo render to mono once and
 * hands that to spectrum, levelJump and rmsDb, while the loudness measures read the stereo samples
 * themselves. measureBank works on the first sample of each instrument instead of a render. Both
 * fill plain structs that the report overloads only print. Nothing is kept between calls, and
 * times and frequencies are converted at a fixed 44.1 kHz, so audio at another rate would be
 * misread.
 */
#include "AudioFigures.h"

#include <ebur128.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <complex>
#include <cstdio>

#include "Loudness.h"
#include "assets/music/Instruments.h"
#include "assets/music/ShowTiming.h"

namespace figures {

namespace {

constexpr double kRate = 44100.0;
// Must stay a power of two for fft(). At 44.1 kHz it gives bins about 5.38 Hz apart.
constexpr size_t kFft = 8192;

// In-place radix-2 transform; the size must be a power of two. The result is not scaled by n,
// which does no harm here because the band figures are ratios of powers.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, which the passes below need. j counts in step with i
    // but carries from the top bit down: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Each pair is met twice, once from either side; swapping only when i < j keeps the second
        // meeting from undoing the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges transforms of len / 2 points into transforms of len points, doubling until one block
    // spans the whole array.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * M_PI / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                // Both inputs are read before either slot is overwritten, which is what lets the
                // transform run in place.
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Interpolates linearly between the sorted neighbours of position p * (size - 1). With four values
// and p = 0.95 the position is 2.85, so the result is 0.15 * v[2] + 0.85 * v[3]. Takes a copy
// because it sorts; an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double x = p * double(v.size() - 1);
    const size_t i = size_t(x);
    const double f = x - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// The end is clamped to the signal, so a range running past it is averaged over the samples that
// exist. Empty ranges and silence both give -200 dB, which is also where the 1e-20 threshold lies,
// so the scale has no step at its floor.
double rmsDb(const std::vector<double>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (to <= from) return -200.0;
    double e = 0;
    for (size_t i = from; i < to; ++i) e += x[i] * x[i];
    e /= double(to - from);
    return e > 1e-20 ? 10.0 * std::log10(e) : -200.0;
}

}  // namespace

// Bins under 20 Hz are left out of the band as well as the total, so a band asked for from 0 Hz
// really starts at bin 4, about 21.5 Hz. The upper edge is exclusive, so adjoining bands never
// count a bin twice. A silent spectrum gives 0.
double Spectrum::bandShare(double lo, double hi) const {
    double band = 0, total = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        const double f = double(k) * binHz;
        if (f < 20.0) continue;
        total += power[k];
        if (f >= lo && f < hi) band += power[k];
    }
    return total > 0 ? band / total : 0;
}

// The share is a ratio of powers, hence the factor 10: half of the energy reads as about -3 dB.
double Spectrum::bandDb(double lo, double hi) const {
    const double s = bandShare(lo, hi);
    return s > 0 ? 10.0 * std::log10(s) : -200.0;
}

std::vector<double> monoOf(const std::vector<int16_t>& pcm16, bool stereo) {
    if (!stereo) {
        std::vector<double> x(pcm16.size());
        for (size_t i = 0; i < x.size(); ++i) x[i] = pcm16[i] / 32768.0;
        return x;
    }
    std::vector<double> x(pcm16.size() / 2);
    // 65536 both averages the two channels and scales to full scale: 16384 on each side gives
    // 32768 / 65536 = 0.5. An odd last sample is dropped by the halved size.
    for (size_t i = 0; i < x.size(); ++i) x[i] = (double(pcm16[2 * i]) + double(pcm16[2 * i + 1])) / 65536.0;
    return x;
}
std::vector<double> monoOf(const std::vector<int16_t>& stereo) { return monoOf(stereo, true); }

// Frame powers are summed and not divided by the frame count; that count cancels in bandShare, but
// raw power values from signals of different lengths are not comparable. An empty range leaves all
// bins at zero.
Spectrum spectrum(const std::vector<double>& mono, size_t from, size_t to) {
    Spectrum s;
    s.binHz = kRate / double(kFft);
    s.power.assign(kFft / 2 + 1, 0.0);
    to = std::min(to, mono.size());
    std::vector<double> window(kFft);
    // Dividing by kFft and not kFft - 1 makes windows half a frame apart add up to exactly one, so
    // the overlap weighs the inner samples evenly.
    for (size_t i = 0; i < kFft; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kFft));
    std::vector<std::complex<double>> buf(kFft);
    // Half-overlapping frames; a signal shorter than one frame is zero-padded.
    for (size_t start = from; start < to; start += kFft / 2) {
        for (size_t i = 0; i < kFft; ++i) buf[i] = start + i < to ? mono[start + i] * window[i] : 0.0;
        fft(buf);
        // The input is real, so the upper half of the transform mirrors the lower and can be
        // ignored.
        for (size_t k = 0; k <= kFft / 2; ++k) s.power[k] += std::norm(buf[k]);
        // Stops once a frame reaches the end; another would only hold a tail already covered. 8192
        // samples make one frame, 12288 make two.
        if (start + kFft >= to) break;
    }
    return s;
}

// Feeds 0.1 s blocks and reads the meter after each one. The first 29 values come before a full 3
// s has been heard; loudnessSpread drops them because their windows would start before zero. A
// last partial block is not measured, and a failed init returns an empty list.
std::vector<double> shortTermLoudness(const std::vector<int16_t>& stereo) {
    std::vector<double> out;
    ebur128_state* st = ebur128_init(2, unsigned(kRate), EBUR128_MODE_S);
    if (!st) return out;
    const size_t block = size_t(kRate / 10), frames = stereo.size() / 2;
    for (size_t f = 0; f + block <= frames; f += block) {
        // The data offset counts samples, two per frame, while the length passed is in frames.
        ebur128_add_frames_short(st, stereo.data() + 2 * f, block);
        double l = -70;
        if (ebur128_loudness_shortterm(st, &l) != EBUR128_SUCCESS || !std::isfinite(l) || l < -70) l = -70;
        out.push_back(l);
    }
    ebur128_destroy(&st);
    return out;
}

double loudnessSpread(const std::vector<double>& shortTerm, double fromSeconds, double toSeconds) {
    std::vector<double> inside;
    for (size_t i = 0; i < shortTerm.size(); ++i) {
        const double end = double(i + 1) * 0.1, start = end - 3.0;
        // The tolerance keeps windows that touch an edge, since multiples of 0.1 are not exact in
        // binary. For 0 to 7.68 s, indices 29 (0 to 3.0 s) to 75 (4.6 to 7.6 s) count. A section
        // too short for any window gets a spread of 0.
        if (start >= fromSeconds - 1e-9 && end <= toSeconds + 1e-9) inside.push_back(shortTerm[i]);
    }
    return percentile(inside, 0.95) - percentile(inside, 0.10);
}

// Without a full 60 ms (2646 frames) before the moment the jump is reported as 0. Near the end of
// the signal the later window is shortened instead.
double levelJump(const std::vector<double>& mono, double seconds) {
    const size_t at = size_t(std::lround(seconds * kRate)), w = size_t(std::lround(0.06 * kRate));
    if (at < w) return 0;
    return rmsDb(mono, at, at + w) - rmsDb(mono, at - w, at);
}

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

Programme measureProgramme(const std::vector<int16_t>& stereo) {
    Programme p;
    loudness::Programme l{};
    // When the measurement fails, both figures keep their default of 0.
    if (loudness::measure(stereo, int(kRate), l)) {
        p.integratedLufs = l.integratedLufs;
        p.truePeakDbtp = l.truePeakDbtp;
    }
    const std::vector<double> mono = monoOf(stereo);
    const Spectrum s = spectrum(mono);
    for (double lo = 20; lo < 20000; lo *= 2) p.octaveDb.push_back(s.bandDb(lo, 2 * lo));
    p.band80Db = s.bandDb(80, 160);
    p.band160Db = s.bandDb(160, 320);
    p.band10kDb = s.bandDb(10000, 20000);
    p.under80Db = s.bandDb(20, 80);
    p.low80to250Db = s.bandDb(80, 250);
    p.mid250to1kDb = s.bandDb(250, 1000);

    const std::vector<double> st = shortTermLoudness(stereo);
    std::vector<double> spreads;
    for (const music::ShowPart& part : music::showParts()) {
        // lastOrder is inclusive, so a section ends where the order after it starts.
        const double from = music::orderStartSeconds(part.firstOrder),
                     to = music::orderStartSeconds(part.lastOrder + 1);
        const double spread = loudnessSpread(st, from, to);
        p.sections.push_back({part.name, from, to, spread});
        if (to - from > 20.0) spreads.push_back(spread);
    }
    p.medianSpread = median(spreads);

    std::vector<music::SyncEvent> events = music::craterEvents();
    for (const music::SyncEvent& e : music::particleEvents()) events.push_back(e);
    std::vector<double> eventDb, plainDb;
    for (const music::SyncEvent& e : events) {
        const std::string a = e.action;
        // rfind with position 0 tests for a prefix, so CAMERA1 and CAMERA4 both pass. Other
        // actions get no event jump.
        if (a != "FLASHWHITE" && a.rfind("CAMERA", 0) != 0) continue;
        const double db = levelJump(mono, music::orderStartSeconds(e.order) + e.row * music::kRowSeconds);
        p.eventJumps.push_back({e.order, e.row, a, db});
        eventDb.push_back(db);
    }
    // Starts at 1 because the first order has no music before it to compare with.
    for (int o = 1; o < music::kSongOrders; ++o) {
        // Any event on row 0 rules the order out here, including actions the loop above skipped.
        if (std::any_of(events.begin(), events.end(),
                        [&](const music::SyncEvent& e) { return e.order == o && e.row == 0; }))
            continue;
        const double db = levelJump(mono, music::orderStartSeconds(o));
        p.plainOrderJumps.push_back({o, 0, "order start", db});
        plainDb.push_back(db);
    }
    p.medianEventJump = median(eventDb);
    p.medianPlainOrderJump = median(plainDb);
    // Relies on the part table having at least four entries, the fourth being the one entered at
    // this boundary.
    p.partBoundaryJump = levelJump(mono, music::orderStartSeconds(music::showParts()[3].firstOrder));
    for (int o = 0; o < music::kSongOrders; ++o) {
        // An order's end is rounded by the same expression as the next one's start, so the ranges
        // neither overlap nor leave gaps.
        const auto at = [&](int order) { return size_t(std::lround(music::orderStartSeconds(order) * kRate)); };
        p.orderDb.push_back(rmsDb(mono, at(o), at(o + 1)));
    }
    // With two entries or fewer nothing remains after dropping the first and last, and there would
    // be no element to dereference.
    if (p.orderDb.size() > 2) {
        p.quietestOrderDb = *std::min_element(p.orderDb.begin() + 1, p.orderDb.end() - 1);
        p.loudestOrderDb = *std::max_element(p.orderDb.begin() + 1, p.orderDb.end() - 1);
    }
    return p;
}

Bank measureBank(const std::vector<XmInstrument>& bank) {
    Bank b;
    std::vector<double> loops;
    for (const XmInstrument& ins : bank) {
        if (ins.samples.empty()) continue;
        const XmSample& s = ins.samples[0];
        if (s.loop == XmLoop::None || s.loopLength == 0) continue;
        // Ping-pong loops run forward and back before they repeat.
        const double seconds = double(s.loopLength) * (s.loop == XmLoop::PingPong ? 2 : 1) / kRate;
        // The tone's pitch from its tuning (the rate that plays it as middle C at C-4), and its
        // harmonics over the loop, which holds whole cycles of every one of them.
        const double shift = double(s.relativeNote) + double(s.finetune) / 128.0;
        // A shift of 0 gives about 1379.6 Hz in the stored data, and each 12 semitones of shift
        // halves that. Finetune counts in 128ths of a semitone.
        const double f0 = 261.6255653005986 * kRate / (8363.0 * std::pow(2.0, shift / 12.0));
        // Rounding to a whole number of cycles keeps the harmonics orthogonal over the loop, so
        // one does not leak into another's sum.
        const double cycles = std::round(f0 * double(s.loopLength) / kRate);
        std::vector<double> harmonics;
        for (int k = 1; k <= 10; ++k) {
            double re = 0, im = 0;
            for (uint32_t n = 0; n < s.loopLength && s.loopStart + n < s.data.size(); ++n) {
                const double a = 2.0 * M_PI * k * cycles * double(n) / double(s.loopLength);
                re += s.data[s.loopStart + n] * std::cos(a);
                im += s.data[s.loopStart + n] * std::sin(a);
            }
            // The small constant keeps the logarithm finite when a harmonic is absent.
            harmonics.push_back(10.0 * std::log10(re * re + im * im + 1e-9));
        }
        const double strongest = *std::max_element(harmonics.begin(), harmonics.end());
        // The strongest harmonic becomes exactly 0, which the tone tests compare for equality.
        for (double& h : harmonics) h -= strongest;
        b.loops.push_back({ins.name, seconds, harmonics});
        loops.push_back(seconds);
    }
    b.medianLoopSeconds = median(loops);
    // Half a frame of silence either side: the half-overlapping Hann windows then weigh every
    // part of a one-shot alike, its attack too.
    auto sampleOf = [&](music::Instrument i) {
        // Instrument numbers start at 1, bank indices at 0. The drum must have at least one
        // sample.
        std::vector<double> x = monoOf(bank[size_t(i - 1)].samples[0].data, false);
        x.insert(x.begin(), kFft / 2, 0.0);
        x.insert(x.end(), kFft, 0.0);
        return x;
    };
    const std::vector<double> kick = sampleOf(music::kKick), snare = sampleOf(music::kSnare),
                              closed = sampleOf(music::kClosedHat), open = sampleOf(music::kOpenHat);
    const Spectrum k = spectrum(kick), sn = spectrum(snare), ch = spectrum(closed), oh = spectrum(open);
    b.kickLowShare = k.bandShare(0, 100);
    b.kickClickShare = k.bandShare(1000, 4000);
    double peak = -200;
    const size_t w = size_t(kRate * 0.01);
    // The reference is the loudest 10 ms window by RMS, not the highest single sample.
    for (size_t i = 0; i + w <= kick.size(); i += w) peak = std::max(peak, rmsDb(kick, i, i + w));
    // Skips the silence put in front by sampleOf; the two lengths must change together or the
    // kick's times shift.
    const size_t start = kFft / 2, beat = start + size_t(kRate * 0.48);
    // A kick that has already ended reads -200 dB at the beat, so the difference is held at -120.
    b.kickTailDb = std::max(-120.0, rmsDb(kick, beat, beat + w) - peak);
    size_t last = start;
    // Keeps the end of the last window within 30 dB of the peak, so a late swell after a dip still
    // extends the tail.
    for (size_t i = start; i + w <= kick.size(); i += w)
        if (rmsDb(kick, i, i + w) > peak - 30.0) last = i + w;
    b.kickTailSeconds = double(last - start) / kRate;
    b.snareBodyShare = sn.bandShare(150, 250);
    b.snareCrackShare = sn.bandShare(1000, 4000);
    // 30000 lies above the 22050 Hz limit of the spectrum, so the band simply runs to the top.
    b.snareTopShare = sn.bandShare(12000, 30000);
    b.closedHatTopShare = ch.bandShare(12000, 30000);
    b.openHatTopShare = oh.bandShare(12000, 30000);
    b.hatBandShare = ch.bandShare(6000, 10000);
    return b;
}

namespace {
std::string line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Ends the text with a newline; callers building up a single row remove it again with pop_back.
// Text beyond 511 characters is cut off.
std::string line(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return std::string(buf) + "\n";
}
}  // namespace

std::string report(const Programme& p) {
    std::string out;
    out += line("loudness %.2f LUFS, true peak %.2f dBTP", p.integratedLufs, p.truePeakDbtp);
    out += "octaves (dB of the total):";
    double lo = 20;
    for (double db : p.octaveDb) {
        out += line(" %.0f-%.0f %.1f", lo, 2 * lo, db);
        out.pop_back();
        lo *= 2;
    }
    out += "\n";
    out += line("80-160 Hz %.1f dB, 160-320 Hz %.1f dB, 10-20 kHz %.1f dB", p.band80Db, p.band160Db,
                p.band10kDb);
    out += line("under 80 Hz %.1f dB, 80-250 Hz %.1f dB, 250-1000 Hz %.1f dB", p.under80Db, p.low80to250Db,
                p.mid250to1kDb);
    for (const Programme::Section& s : p.sections)
        out += line("section %-18s %6.2f-%6.2f s: short-term loudness spread %.2f LU", s.name.c_str(),
                    s.fromSeconds, s.toSeconds, s.spread);
    out += line("median spread over sections longer than 20 s: %.2f LU", p.medianSpread);
    for (const Programme::Jump& j : p.eventJumps)
        out += line("jump %2d/%2d %-10s %+5.1f dB", j.order, j.row, j.what.c_str(), j.db);
    std::string plain = "jumps at order starts without an event:";
    for (const Programme::Jump& j : p.plainOrderJumps) plain += line(" %d:%+.1f", j.order, j.db), plain.pop_back();
    out += plain + "\n";
    out += line("median jump at FLASHWHITE/CAMERA %+.1f dB, at plain order starts %+.1f dB: margin %.1f dB",
                p.medianEventJump, p.medianPlainOrderJump, p.medianEventJump - p.medianPlainOrderJump);
    // The time is fixed text while the figure follows the part table, so a change of timing needs
    // both updated. The pattern numbers in the range line below are fixed text too.
    out += line("jump at the part boundary 130.56 s %+.1f dB", p.partBoundaryJump);
    std::string levels = "level by pattern (dB RMS):";
    char cell[24];
    for (size_t o = 0; o < p.orderDb.size(); ++o) {
        std::snprintf(cell, sizeof cell, " %zu:%.1f", o, p.orderDb[o]);
        levels += cell;
    }
    out += levels + "\n";
    out += line("patterns 1 to 31: quietest %.1f dB, loudest %.1f dB: range %.1f dB", p.quietestOrderDb,
                p.loudestOrderDb, p.loudestOrderDb - p.quietestOrderDb);
    return out;
}

std::string report(const Bank& b) {
    std::string out = "loops:";
    for (const Bank::Loop& l : b.loops) out += line(" %s %.3f s", l.name.c_str(), l.seconds), out.pop_back();
    out += "\n";
    out += line("median loop of the looped melodic instruments %.3f s", b.medianLoopSeconds);
    for (const Bank::Loop& l : b.loops) {
        out += "harmonics 1-10 of " + l.name + " (dB):";
        for (double h : l.harmonicDb) out += line(" %.0f", h), out.pop_back();
        out += "\n";
    }
    out += line("kick: %.1f %% below 100 Hz, %.1f %% in 1-4 kHz, 30 dB down after %.3f s, %.1f dB at 0.48 s",
                100 * b.kickLowShare, 100 * b.kickClickShare, b.kickTailSeconds, b.kickTailDb);
    out += line("snare: %.1f %% in 150-250 Hz, %.1f %% in 1-4 kHz, %.1f %% above 12 kHz", 100 * b.snareBodyShare,
                100 * b.snareCrackShare, 100 * b.snareTopShare);
    out += line("hats: closed %.1f %% / open %.1f %% above 12 kHz, closed %.1f %% in 6-10 kHz",
                100 * b.closedHatTopShare, 100 * b.openHatTopShare, 100 * b.hatBandShare);
    return out;
}

}  // namespace figures
