/*
 * Gathers brightness and stillness figures for each part over a run and prints them as a table. A
 * frame's number gives its time, the time gives the part drawing alone, and the meter's figures go
 * into that part's sums; a probe keeps one frame's figures as they are, even during a transition.
 * Frames have to arrive in order, because still runs build on the frame before. Averages are
 * worked out only when the report is written.
 */
#include "PartStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CaptureMusic.h"
#include "runtime/Demo.h"
#include "runtime/DemoPart.h"
#include "runtime/Transition.h"

PartStats::PartStats(const Demo& demo, const CaptureMusic& music, int fps, std::vector<double> probes,
                     const std::vector<std::string>& names)
    : demo_(demo), music_(music), fps_(fps) {
    for (int i = 0; i < demo.partCount; ++i) {
        Part p;
        p.name = size_t(i) < names.size() ? names[size_t(i)] : "part " + std::to_string(i);
        parts_.push_back(p);
    }
    // Sorted so that the report lists the probes by time, whatever order they were given in.
    std::sort(probes.begin(), probes.end());
    for (double t : probes) probes_.push_back({t, {}, -1, false});
}

void PartStats::displayOpened(int, int) {}

int PartStats::partAlone(double t) const {
    if (t < double(Demo::kIntroEnd)) return -1;
    const float ft = float(t);
    for (int i = 0; i < demo_.partCount; ++i) {
        // The first part whose end lies after t is taken, which relies on the parts being in order
        // of their ends. At exactly its end a part is over.
        if (!(demo_.parts[i]->end > ft)) continue;
        const Transition* out = demo_.outgoing(i);
        return out && out->start <= ft ? -1 : i;
    }
    return -1;
}

void PartStats::frameShown(int64_t n, const Bitmap& display, const std::vector<int16_t>&) {
    const double t = double(n) / fps_;
    const int i = partAlone(t);
    // The show's frame sits centred in the display, between empty bands.
    const int height = std::min(display.height, demo_.height);
    // Skips the upper band, for example 64 rows for a 256-row frame in a 384-row display; the
    // bands would otherwise count as unlit pixels.
    const uint32_t* top = display.pixels + size_t((display.height - height) / 2) * size_t(display.width);
    // A probe takes the frame on screen at its time: 2.51 s at 60 fps gives 150.6, so frame 150.
    // The 1e-9 keeps a product like 0.29 * 100, which comes out just under 29, from falling to
    // frame 28.
    const bool probed = std::any_of(probes_.begin(), probes_.end(), [&](const Probe& p) {
        return !p.taken && std::floor(p.time * fps_ + 1e-9) <= double(n);
    });
    if (i < 0 && !probed) {
        // The meter does not see this frame, so the next measured one must not be compared with
        // what it stored earlier.
        lastPart_ = -1;
        return;
    }
    const FrameFigures f = meter_.measure(top, display.width, height, display.width,
                                          i >= 0 && i == lastPart_);
    for (Probe& p : probes_)
        if (!p.taken && std::floor(p.time * fps_ + 1e-9) <= double(n)) {
            p.figures = f;
            p.part = i;
            p.taken = true;
        }
    lastPart_ = i;
    if (i < 0) return;
    Part& part = parts_[size_t(i)];
    ++part.frames;
    part.litSum += f.litShare;
    if (f.litShare < kDarkShare) ++part.darkFrames;
    if (f.meanLuma < kBlackLuma) ++part.blackFrames;
    if (f.meanLuma > kVeilLuma) ++part.veiledFrames;
    part.lumaSum += f.meanLuma;
    // Each frame weighs the same however few pixels it has lit, and one with none adds 0.
    part.saturatedSum += f.saturatedShare;
    part.stillRun = f.still ? part.stillRun + 1 : 0;
    part.longestStill = std::max(part.longestStill, part.stillRun);
}

bool PartStats::finished() const { return music_.stopped(); }

std::string PartStats::report() const {
    std::string s;
    char line[200];
    std::snprintf(line, sizeof line, "%d fps, outside the intro fade and the transitions\n", fps_);
    s += line;
    std::snprintf(line, sizeof line, "%-20s %7s %9s %8s %10s %8s %6s %7s %8s\n", "part", "frames", "dark %",
                  "lit %", "still s", "black %", "luma", "sat %", "veiled %");
    s += line;
    for (const Part& p : parts_) {
        // A part that never drew alone has sums of 0, so dividing by 1 prints zeros.
        const double frames = p.frames ? double(p.frames) : 1.0;
        // A still run of k frames is k + 1 frames showing the same picture.
        const double still = p.longestStill ? double(p.longestStill + 1) / fps_ : 0.0;
        std::snprintf(line, sizeof line, "%-20s %7lld %9.1f %8.1f %10.2f %8.1f %6.1f %7.1f %8.1f\n",
                      p.name.c_str(), (long long)p.frames, 100.0 * double(p.darkFrames) / frames,
                      100.0 * p.litSum / frames, still, 100.0 * double(p.blackFrames) / frames,
                      p.lumaSum / frames, 100.0 * p.saturatedSum / frames,
                      100.0 * double(p.veiledFrames) / frames);
        s += line;
    }
    for (const Probe& p : probes_) {
        if (!p.taken) {
            std::snprintf(line, sizeof line, "at %.2f s: not reached\n", p.time);
        } else {
            const std::string where = p.part >= 0 ? parts_[size_t(p.part)].name : "a transition or the intro";
            std::snprintf(line, sizeof line,
                          "at %.2f s (%s): %.1f %% lit, %.1f %% of lit pixels with a channel at 255\n",
                          p.time, where.c_str(), 100.0 * p.figures.litShare,
                          100.0 * p.figures.saturatedShare);
        }
        s += line;
    }
    return s;
}
