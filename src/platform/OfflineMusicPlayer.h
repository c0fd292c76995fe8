#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ModuleRenderer.h"
#include "runtime/MusicPlayer.h"

// The show's music without an audio device: the same module playback as SdlMusicPlayer, but
// audio is rendered only when the caller advances the show time, and the position reported is
// the row at that time exactly. Rendered samples are kept until taken, so an offline capture can
// write them as its soundtrack.
class OfflineMusicPlayer : public MusicPlayer {
public:
    static constexpr int kRate = ModuleRenderer::kRate;

    // Loads the module; a missing or unplayable file prints the player's error line and throws
    // FatalError.
    bool load(const char* path) override;
    // Starts the song at frame 0: from here on advanceTo renders.
    bool play() override;
    bool playFrom(int order, int row) override;
    bool stop() override;
    bool release() override { return true; }
    int currentOrder() override { return module_ ? module_->order() : 0; }
    int currentRow() override { return module_ ? module_->row() : 0; }

    // Renders the song up to show time seconds (counted from play). Times at or before the
    // frames already rendered (or not a number) change nothing; after the end of the song it
    // renders silence.
    void advanceTo(double seconds);
    // Moves the song to show time seconds (from the start of the song): advanceTo goes on from
    // there, and nothing rendered before is kept.
    void seekSeconds(double seconds);
    // For tests:
    // Frames rendered since play.
    int64_t renderedFrames() const { return rendered_; }
    // Appends the interleaved stereo int16 samples rendered since the last call to out.
    void takeSamples(std::vector<int16_t>& out);

private:
    std::unique_ptr<ModuleRenderer> module_;
    bool playing_ = false;
    int64_t rendered_ = 0;
    std::vector<int16_t> pending_;
};
