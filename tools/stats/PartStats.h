#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FrameFigures.h"
#include "core/Bitmap.h"

class Demo;
class CaptureMusic;

// Collects FrameFigures over a whole offline run, part by part. Frames of the intro fade and
// of transitions belong to no part: they are counted apart and not measured.
class PartStats {
public:
    struct Part {
        std::string name;
        int64_t frames = 0;
        int64_t darkFrames = 0;  // frames with under kDarkShare of their pixels lit
        double litSum = 0;       // sum of the frames' lit shares
        int64_t blackFrames = 0; // frames whose mean luma is under kBlackLuma
        int64_t veiledFrames = 0;  // frames whose mean luma is above kVeilLuma
        double lumaSum = 0;      // sum of the frames' mean lumas
        double saturatedSum = 0;  // sum of the frames' saturated shares
        int64_t stillRun = 0;    // the current run of still frames
        int64_t longestStill = 0;
    };
    struct Probe {
        double time;
        FrameFigures figures;
        int part = -1;  // -1: the frame at that time was no part's alone
        bool taken = false;
    };

    static constexpr double kDarkShare = 0.05;
    // A frame with a mean full-range luma under this is near-black (dead air); above the
    // other, it sits under a white veil.
    static constexpr double kBlackLuma = 16;
    static constexpr double kVeilLuma = 150;

    // probes: show times at which one frame's figures are kept as they are. names: the parts'
    // names in show order (a part without one is called by its index).
    PartStats(const Demo& demo, const CaptureMusic& music, int fps, std::vector<double> probes,
              const std::vector<std::string>& names);

    // The display opened at this size; frame n is on it; the show has come to its end.
    void displayOpened(int width, int height);
    void frameShown(int64_t n, const Bitmap& display, const std::vector<int16_t>& audio);
    bool finished() const;

    const std::vector<Part>& parts() const { return parts_; }
    const std::vector<Probe>& probes() const { return probes_; }
    int fps() const { return fps_; }
    // One line per part: frames, dark-frame share, mean lit share, longest still run, near-black
    // and veiled frame shares, mean luma, share of lit pixels with a channel at 255; then one
    // line per probe.
    std::string report() const;

private:
    // The part drawing alone at time t, or -1 for the intro and transitions.
    int partAlone(double t) const;

    const Demo& demo_;
    const CaptureMusic& music_;
    int fps_;
    std::vector<Part> parts_;
    std::vector<Probe> probes_;
    FrameMeter meter_;
    int lastPart_ = -1;
};
