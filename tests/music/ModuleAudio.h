#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ModuleRenderer.h"

// A module loaded and rendered by the show's own module renderer: 44100 Hz interleaved 16-bit
// stereo, played once, stopping at the song's end, at the level the show plays it.
class ModuleAudio {
public:
    static constexpr int kRate = ModuleRenderer::kRate;

    // A module the renderer cannot load fails the current test and leaves an empty render.
    explicit ModuleAudio(const std::vector<uint8_t>& bytes);

    bool loaded() const { return renderer_ != nullptr; }
    const ModuleRenderer& module() const { return *renderer_; }
    // Everything libopenmpt logged while loading (warnings included).
    const std::string& log() const { return renderer_->loadLog(); }

    // Renders until the song ends. After each frame index in checkpoints (ascending) has been
    // reached, the position of the frame just before it is recorded.
    struct Position {
        int order, row;
    };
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
    std::unique_ptr<ModuleRenderer> renderer_;
    std::vector<int16_t> samples_;
    std::vector<Position> positions_;
    std::vector<float> channelPeaks_;
};
