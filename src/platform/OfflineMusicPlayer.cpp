/*
 * Plays a module against a clock the caller moves. load fills module_, and play, playFrom or
 * seekSeconds sets playing_; advanceTo then renders the frames between rendered_ and the requested
 * time into pending_, which takeSamples hands over and empties.
 */
#include "platform/OfflineMusicPlayer.h"

#include <cmath>
#include <cstdio>

#include "platform/MusicFailure.h"

bool OfflineMusicPlayer::load(const char* path) {
    std::printf("bass used for module replaying\n");
    std::string name = path ? path : "";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readMusicFile(path, bytes, error))
        failMusic(MusicError::FileOpen, kCantPlayFile, "music file " + name + ": " + error);
    module_ = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    if (!module_) failMusic(MusicError::FileFormat, kCantPlayFile, "music file " + name + ": " + error);
    // failMusic does not return, so module_ is set here.
    reportLoadWarnings(name, module_->loadLog());
    playing_ = false;
    rendered_ = 0;
    pending_.clear();
    return true;
}

bool OfflineMusicPlayer::play() {
    playing_ = module_ != nullptr;
    return playing_;
}

bool OfflineMusicPlayer::playFrom(int order, int row) {
    if (module_) {
        module_->setPosition(order, row);
        playing_ = true;
    }
    return true;
}

bool OfflineMusicPlayer::stop() {
    module_.reset();
    playing_ = false;
    return true;
}

void OfflineMusicPlayer::advanceTo(double seconds) {
    if (!playing_ || !std::isfinite(seconds)) return;
    // Rounded from the absolute time, not from a step, so rounding errors do not add up over many
    // calls. At 0.5 s the target is frame 22050; with 22000 rendered, 50 frames (100 samples) are
    // added.
    int64_t target = int64_t(std::llround(seconds * kRate));
    if (target <= rendered_) return;
    size_t frames = size_t(target - rendered_);
    size_t start = pending_.size();
    pending_.resize(start + 2 * frames);
    // The count returned can be ignored: render fills the rest with silence, so pending_ stays in
    // step with rendered_ after the song ends.
    module_->render(pending_.data() + start, frames);
    rendered_ = target;
}

void OfflineMusicPlayer::seekSeconds(double seconds) {
    if (!module_ || !std::isfinite(seconds)) return;
    if (seconds < 0.0) seconds = 0.0;
    module_->setPositionSeconds(seconds);
    rendered_ = int64_t(std::llround(seconds * kRate));
    pending_.clear();
    playing_ = true;
}

void OfflineMusicPlayer::takeSamples(std::vector<int16_t>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();  // keeps its capacity: the next frame's audio needs no allocation
}
