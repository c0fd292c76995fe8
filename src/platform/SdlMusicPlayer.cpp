#include "platform/SdlMusicPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "core/FatalError.h"

namespace {

// 1024 frames (23 ms) per callback: small enough that the heard row is never more than a
// fraction of a row behind our estimate, large enough not to underrun on a busy machine.
constexpr int kChunkFrames = 1024;

// libopenmpt reports the row of the last frame it rendered; rendering a callback's chunk in
// slices of this many frames (6 ms) places each row change to within a slice.
constexpr size_t kSliceFrames = 256;

// RAII lock of the audio device (a no-op before the device is open).
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

SdlMusicPlayer::~SdlMusicPlayer() { release(); }

bool SdlMusicPlayer::load(const char* path) {
    std::printf("bass used for module replaying\n");
    std::string name = path ? path : "";

    std::string why;
    if (!device_ && !openDevice(why)) fail(MusicError::NoDevice, kCantInitDevice, "no audio output: " + why);

    std::vector<uint8_t> bytes;
    std::string error;
    if (!readMusicFile(path, bytes, error))
        fail(MusicError::FileOpen, kCantPlayFile, "music file " + name + ": " + error);
    std::unique_ptr<ModuleRenderer> module = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    if (!module) fail(MusicError::FileFormat, kCantPlayFile, "music file " + name + ": " + error);
    reportLoadWarnings(name, module->loadLog());

    DeviceLock lock(device_);
    module_ = std::move(module);
    positions_.reset(module_->order(), module_->row());
    rendered_ = 0;
    return true;
}

bool SdlMusicPlayer::openDevice(std::string& why) {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = ModuleRenderer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kChunkFrames;
    want.callback = &SdlMusicPlayer::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the device wants another format, so the callback
    // always renders 44100 Hz stereo int16.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        why = SDL_GetError();
        release();
        return false;
    }
    return true;
}

bool SdlMusicPlayer::play() {
    if (!device_ || !module_) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlMusicPlayer::playFrom(int order, int row) {
    if (device_ && module_) {
        {
            DeviceLock lock(device_);
            module_->setPosition(order, row);
            // Frames already queued still play the old position; from the jump on, the ring
            // reports the new one.
            positions_.rendered(rendered_ + 1, module_->order(), module_->row());
        }
        SDL_PauseAudioDevice(device_, 0);
    }
    return true;
}

void SdlMusicPlayer::pause() {
    if (!device_ || paused_) return;
    held_ = heard();
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
}

void SdlMusicPlayer::resume() {
    if (!device_ || !paused_) return;
    {
        // The position held is the one heard again first: what was rendered past it but not
        // played is played now.
        DeviceLock lock(device_);
        lastCallbackTicks_ = SDL_GetPerformanceCounter();
    }
    paused_ = false;
    SDL_PauseAudioDevice(device_, 0);
}

void SdlMusicPlayer::seekSeconds(double seconds) {
    if (!device_ || !module_) return;
    DeviceLock lock(device_);
    module_->setPositionSeconds(seconds);
    // The ring starts again from the new position, so the old one is never reported after.
    rendered_ = 0;
    positions_.reset(module_->order(), module_->row());
    held_ = {module_->order(), module_->row()};
}

void SdlMusicPlayer::setSilent(bool silent) {
    DeviceLock lock(device_);
    silent_ = silent;
}

bool SdlMusicPlayer::stop() {
    if (device_) {
        SDL_PauseAudioDevice(device_, 1);
        DeviceLock lock(device_);
        module_.reset();
    }
    return true;
}

bool SdlMusicPlayer::release() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to return
    device_ = 0;
    module_.reset();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return true;
}

int64_t SdlMusicPlayer::renderedFrames() {
    DeviceLock lock(device_);
    return rendered_;
}

HeardPosition::Position SdlMusicPlayer::renderedPosition() {
    DeviceLock lock(device_);
    return positions_.at(rendered_ - 1);
}

int64_t SdlMusicPlayer::queuedFrames() {
    DeviceLock lock(device_);
    return queuedFramesLocked();
}

int64_t SdlMusicPlayer::queuedFramesLocked() const {
    if (rendered_ == 0) return 0;
    // The chunk handed over at the last callback starts playing then and drains in real time.
    // SDL does not report how much more the device itself buffers; it is about one chunk at
    // most, a fraction of a row, and left out.
    uint64_t elapsed = SDL_GetPerformanceCounter() - lastCallbackTicks_;
    double playedFrames = double(elapsed) * ModuleRenderer::kRate / double(SDL_GetPerformanceFrequency());
    int64_t played = std::min<int64_t>(int64_t(playedFrames), lastChunkFrames_);
    return std::min<int64_t>(lastChunkFrames_ - played, rendered_);
}

HeardPosition::Position SdlMusicPlayer::heard() {
    if (paused_) return held_;
    DeviceLock lock(device_);
    return positions_.at(rendered_ - queuedFramesLocked() - 1);
}

void SdlMusicPlayer::audioCallback(void* self, uint8_t* stream, int bytes) {
    auto* player = static_cast<SdlMusicPlayer*>(self);
    player->fill(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);  // 4 bytes a frame
}

void SdlMusicPlayer::fill(int16_t* out, size_t frames) {
    lastCallbackTicks_ = SDL_GetPerformanceCounter();
    lastChunkFrames_ = int64_t(frames);
    if (!module_) {
        std::fill(out, out + 2 * frames, int16_t(0));
        return;
    }
    for (size_t done = 0; done < frames;) {
        size_t slice = std::min(kSliceFrames, frames - done);
        module_->render(out + 2 * done, slice);
        done += slice;
        rendered_ += int64_t(slice);
        positions_.rendered(rendered_, module_->order(), module_->row());
    }
    if (silent_) std::fill(out, out + 2 * frames, int16_t(0));
}

void SdlMusicPlayer::fail(MusicError code, const char* text, const std::string& detail) {
    release();
    printMusicError(code, text);
    if (code == MusicError::NoDevice)
        std::fprintf(stderr,
                     "No sound device: to watch without sound run with --mute, "
                     "or capture the show to video.\n");
    throw FatalError(detail);
}
