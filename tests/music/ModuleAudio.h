#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openmpt { class module; }

// A module loaded and rendered by libopenmpt the way the show's player renders it: 44100 Hz
// interleaved 16-bit stereo, played once, stopping at the song's end.
class ModuleAudio {
public:
    static constexpr int kRate = 44100;

    explicit ModuleAudio(const std::vector<uint8_t>& bytes);
    ~ModuleAudio();

    openmpt::module& module() { return *module_; }
    // Everything libopenmpt logged while loading (warnings included).
    const std::string& log() const { return log_; }

    // Renders until the song ends. Before each frame index in checkpoints (ascending) is
    // rendered, the position libopenmpt reports is recorded.
    struct Position { int order, row; };
    void renderAll(const std::vector<size_t>& checkpoints = {});

    const std::vector<int16_t>& samples() const { return samples_; }  // interleaved L, R
    size_t frames() const { return samples_.size() / 2; }
    const std::vector<Position>& positions() const { return positions_; }
    // The loudest VU reading of each channel over the whole render (0 = never sounded).
    const std::vector<float>& channelPeaks() const { return channelPeaks_; }

    // Largest absolute sample value and RMS in dB full scale over frames [from, to).
    int peak(size_t from, size_t to) const;
    double rmsDb(size_t from, size_t to) const;

private:
    std::unique_ptr<openmpt::module> module_;
    std::string log_;
    std::vector<int16_t> samples_;
    std::vector<Position> positions_;
    std::vector<float> channelPeaks_;
};
