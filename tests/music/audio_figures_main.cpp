// Prints the figures the soundtrack is judged by: the programme's (loudness, balance, the
// spread inside sections, the jumps at the sync events) for a WAV file or a module, the
// instrument bank's (loops, drum spectra), and the level of each melodic part played alone.
//   music-audio-figures [--wav FILE | --module FILE] [--parts]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AudioFigures.h"
#include "assets/music/Instruments.h"
#include "assets/music/Tune.h"
#include "assets/music/XmWriter.h"
#include "platform/ModuleRenderer.h"

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 16-bit stereo PCM at 44.1 kHz from a RIFF WAV file; empty if it is not one.
std::vector<int16_t> readWav(const char* path) {
    const std::vector<uint8_t> b = readFile(path);
    auto u32 = [&](size_t i) { return uint32_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24); };
    auto u16 = [&](size_t i) { return uint16_t(b[i] | b[i + 1] << 8); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
    bool ok = false;
    for (size_t i = 12; i + 8 <= b.size();) {
        const uint32_t size = u32(i + 4);
        if (std::memcmp(b.data() + i, "fmt ", 4) == 0)
            ok = u16(i + 8) == 1 && u16(i + 10) == 2 && u32(i + 12) == 44100 && u16(i + 22) == 16;
        if (std::memcmp(b.data() + i, "data", 4) == 0 && ok) {
            const size_t n = std::min<size_t>(size, b.size() - i - 8) / 2;
            std::vector<int16_t> out(n);
            std::memcpy(out.data(), b.data() + i + 8, n * 2);
            return out;
        }
        i += 8 + size + (size & 1);
    }
    return {};
}

std::vector<int16_t> render(const std::vector<uint8_t>& bytes) {
    std::string error;
    std::unique_ptr<ModuleRenderer> r = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    if (!r) {
        std::fprintf(stderr, "music-audio-figures: the module does not load: %s\n", error.c_str());
        return {};
    }
    std::vector<int16_t> out, buf(4096 * 2);
    while (size_t got = r->render(buf.data(), 4096)) out.insert(out.end(), buf.begin(), buf.begin() + long(got * 2));
    return out;
}

// RMS in dB of a part played alone, over the 50 ms windows where it sounds (within 30 dB of
// its loudest window).
std::vector<double> solo(const XmModule& full, std::initializer_list<int> channels) {
    XmModule m = full;
    for (XmPattern& p : m.patterns)
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < p.channels; ++ch) {
                bool keep = false;
                for (int c : channels) keep = keep || c == ch;
                // The global volume on the effects channel stays, so the level is the show's.
                XmCell& cell = p.at(r, ch);
                if (!keep && !(cell.effect == 0x10)) cell = XmCell{};
            }
    return figures::monoOf(render(writeXm(m)));
}

double soloLevel(const std::vector<double>& x) {
    const size_t w = 2205;
    std::vector<double> db;
    double loudest = -200;
    for (size_t i = 0; i + w <= x.size(); i += w) {
        double e = 0;
        for (size_t j = i; j < i + w; ++j) e += x[j] * x[j];
        db.push_back(e > 0 ? 10 * std::log10(e / double(w)) : -200);
        loudest = std::max(loudest, db.back());
    }
    double sum = 0;
    size_t n = 0;
    for (double d : db)
        if (d > loudest - 30) sum += std::pow(10, d / 10), ++n;
    return n ? 10 * std::log10(sum / double(n)) : -200;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int16_t> audio;
    bool parts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--wav" && i + 1 < argc) audio = readWav(argv[++i]);
        else if (a == "--module" && i + 1 < argc) audio = render(readFile(argv[++i]));
        else if (a == "--parts") parts = true;
        else {
            std::fprintf(stderr, "usage: music-audio-figures [--wav FILE | --module FILE] [--parts]\n");
            return 2;
        }
    }
    const XmModule tune = music::composeTune();
    if (audio.empty()) audio = render(writeXm(tune));
    if (audio.empty()) return 1;
    std::fputs(figures::report(figures::measureProgramme(audio)).c_str(), stdout);
    std::fputs(figures::report(figures::measureBank(tune.instruments)).c_str(), stdout);
    if (parts) {
        struct Part {
            const char* name;
            std::vector<double> x;
        };
        const std::vector<Part> each = {
            {"lead", solo(tune, {music::kLeadChannel})},
            {"arpeggio", solo(tune, {music::kArpChannel})},
            {"bass", solo(tune, {music::kBassChannel})},
            {"pad", solo(tune, {music::kPadChannel, music::kPadChannel + 1, music::kPadChannel + 2})},
            {"echo", solo(tune, {music::kEchoChannel})},
            {"drums", solo(tune, {music::kKickChannel, music::kSnareChannel, music::kHatChannel, music::kPercChannel,
                                  music::kFxChannel})},
        };
        const double lead = soloLevel(each[0].x), arp = soloLevel(each[1].x);
        std::printf("alone, where they sound: lead %.1f dB, arpeggio %.1f dB (%+.1f dB to the lead), bass %.1f dB, pad %.1f dB\n",
                    lead, arp, arp - lead, soloLevel(each[2].x), soloLevel(each[3].x));
        // Each part's share of the whole render's energy in the bands the mix is balanced by.
        const std::vector<double> all = figures::monoOf(render(writeXm(tune)));
        const figures::Spectrum whole = figures::spectrum(all);
        auto energy = [](const figures::Spectrum& sp, double lo, double hi) {
            double e = 0;
            for (size_t i = 0; i < sp.power.size(); ++i)
                if (double(i) * sp.binHz >= lo && double(i) * sp.binHz < hi) e += sp.power[i];
            return e;
        };
        const double total = energy(whole, 20, 30000);
        std::printf("by part, dB of the whole render's energy:");
        for (const Part& part : each) {
            const figures::Spectrum sp = figures::spectrum(part.x);
            std::printf(" %s 80-160 %.1f 250-1000 %.1f 2.5-10k %.1f;", part.name,
                        10 * std::log10(energy(sp, 80, 160) / total + 1e-12),
                        10 * std::log10(energy(sp, 250, 1000) / total + 1e-12),
                        10 * std::log10(energy(sp, 2500, 10000) / total + 1e-12));
        }
        std::printf("\n");
    }
    return 0;
}
